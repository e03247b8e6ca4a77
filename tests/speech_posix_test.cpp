// SPDX-License-Identifier: GPL-2.0-or-later
// speech-dispatcher's side of the system's voice, where a unit can see it:
// no client library or the wrong one, and servers of the test's own that
// hang up, go quiet or go away in the middle. Each is a null voice and one
// line saying why, or a voice whose calls do no harm. No server at all, and
// what a real server hears, are the speech test's (tests/e2e/test_speech.py).

#include "host/system/speech.h"
#include "host/system/speech_posix.h"
#include "support/system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using bax::sys::OpenSpeechDispatcher;

// Long enough for any server of the tests' own that answers at all, on a
// loaded machine: only the one that never answers waits it out.
constexpr auto kPatience = 2s;

void ExpectOneLine(const std::string& why) {
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    EXPECT_NE(why.front(), ' ') << why;
    EXPECT_NE(why.back(), ' ') << why;
}

TEST(SpeechOneLine, EveryBreakOneSpaceNoneAtTheEnds) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"", ""},
        {"one", "one"},
        {"  \tone two \r\n", "one two"},
        {"Autospawn failed: stating this as a reason: \n\nbad config\n",
         "Autospawn failed: stating this as a reason: bad config"},
        {"a\r\nb\tc  d", "a b c d"},
    };
    for (const auto& c : cases) EXPECT_EQ(bax::sys::OneLine(c.text), c.line) << c.text;
}

TEST(SpeechDispatcherLibrary, MissingOrWrongIsNoVoiceAndWhy) {
    const struct {
        const char* what;
        const char* library;
        const char* because;
    } cases[] = {
        {"no such library", "libbax-no-such-speech.so.2", "libbax-no-such-speech.so.2: cannot open"},
        {"a library without speech-dispatcher's calls", "libm.so.6", "libm.so.6 has no spd_open2"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(OpenSpeechDispatcher(c.library, kPatience, "en", why), nullptr) << c.what;
        EXPECT_NE(why.find(c.because), std::string::npos) << c.what << ": " << why;
        ExpectOneLine(why);
    }
}

// A server of the test's own on a socket in its folder: it answers the first
// `answers` lines it reads with an OK, then hangs up; or, quiet, listens and
// never takes the call; or, holding, answers the client's name, then holds
// its answer to the next line until Release() (or a minute has passed, long
// past any busy machine's delay), then answers every line.
class FakeServer {
public:
    enum class Kind { HangingUp, Quiet, Holding };

    FakeServer(const TempFolder& folder, int answers, Kind kind = Kind::HangingUp)
        : path_(folder / "speechd.sock"),
          answers_(kind == Kind::Holding ? 1 << 30 : answers),
          holding_(kind == Kind::Holding) {
        const bool quiet = kind == Kind::Quiet;
        listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0)
            throw std::runtime_error("no socket for the fake server");
        if (!quiet) thread_ = std::thread(&FakeServer::Serve, this);
    }
    ~FakeServer() {
        shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        close(listener_);
    }

    std::string address() const { return "unix_socket:" + path_; }

    // Every line read, once the server has hung up.
    std::vector<std::string> Lines() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return finished_; });
        return lines_;
    }

    // Waits for the line whose answer is held.
    void WaitForHeldLine() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return lines_.size() >= 2; });
    }

    // Lets the held answer go; whether it was still held then.
    bool Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        done_.notify_all();
        return !held_out_;
    }

private:
    void Serve() {
        const int client = accept(listener_, nullptr, nullptr);
        std::string pending;
        char buffer[512];
        int answered = 0;
        while (client >= 0 && answered < answers_) {
            const ssize_t got = read(client, buffer, sizeof buffer);
            if (got <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end; answered < answers_ && (end = pending.find("\r\n")) != std::string::npos;) {
                {
                    std::unique_lock lock(mutex_);
                    lines_.push_back(pending.substr(0, end));
                    done_.notify_all();
                    if (holding_ && lines_.size() == 2)
                        held_out_ =
                            !done_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
                }
                pending.erase(0, end + 2);
                const char ok[] = "200 OK\r\n";
                // The client may have gone: that is no SIGPIPE for the test.
                if (send(client, ok, sizeof ok - 1, MSG_NOSIGNAL) < 0) break;
                ++answered;
            }
        }
        if (client >= 0) close(client);
        std::lock_guard lock(mutex_);
        finished_ = true;
        done_.notify_all();
    }

    const std::string path_;
    const int answers_;
    const bool holding_;
    bool released_ = false;
    bool held_out_ = false;
    int listener_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::vector<std::string> lines_;
    bool finished_ = false;
};

TEST(SpeechDispatcherServer, HangingUpOrQuietAtOnceIsNoVoiceAndWhy) {
    const struct {
        const char* what;
        bool quiet;
        const char* because;
    } cases[] = {
        {"a server that hangs up", false, "closed the connection"},
        {"a server that never takes the call", true, "does not answer"},
    };
    for (const auto& c : cases) {
        TempFolder folder("bax-speech");
        FakeServer server(folder, 0, c.quiet ? FakeServer::Kind::Quiet : FakeServer::Kind::HangingUp);
        // Nothing is to be started in its place.
        Environment environment{{"SPEECHD_ADDRESS", server.address().c_str()}, {"SPEECHD_CMD", "/bin/false"}};
        std::string why;
        EXPECT_EQ(
            OpenSpeechDispatcher(bax::sys::kSpeechClientLibrary, c.quiet ? 200ms : kPatience, "en", why),
            nullptr)
            << c.what;
        EXPECT_NE(why.find(c.because), std::string::npos) << c.what << ": " << why;
        ExpectOneLine(why);
    }
}

// A server lost in the middle of the game: the voice says nothing more, and
// neither its calls nor its end hold the game up or end the program (a
// write to the closed socket raises SIGPIPE).
TEST(SpeechDispatcherServer, LostInTheMiddleDoesNoHarm) {
    TempFolder folder("bax-speech");
    FakeServer server(folder, 1);
    Environment environment{{"SPEECHD_ADDRESS", server.address().c_str()}, {"SPEECHD_CMD", "/bin/false"}};
    std::string why;
    auto speech = OpenSpeechDispatcher(bax::sys::kSpeechClientLibrary, kPatience, "en", why);
    ASSERT_NE(speech, nullptr) << why;
    // The one line it answered: the client's name, which speech-dispatcher shows.
    const std::vector<std::string> lines = server.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("SET SELF CLIENT_NAME ")) << lines[0];
    EXPECT_NE(lines[0].find(":bax:main\""), std::string::npos) << lines[0];
    for (int i = 0; i < 3; ++i) {
        speech->Say("dial one, three");
        speech->Hush();
    }
    speech->Say("the lock is open");
    speech.reset();
}

}  // namespace

namespace {

// A server slow to answer holds up the voice's own thread, never the game's:
// every call returns while the server still sits on its answer.
TEST(SpeechDispatcherServer, ASlowServerHoldsNoCallUp) {
    TempFolder folder("bax-speech");
    FakeServer server(folder, 0, FakeServer::Kind::Holding);
    Environment environment{{"SPEECHD_ADDRESS", server.address().c_str()}, {"SPEECHD_CMD", "/bin/false"}};
    std::string why;
    auto speech = OpenSpeechDispatcher(bax::sys::kSpeechClientLibrary, std::chrono::minutes(2), "en", why);
    ASSERT_NE(speech, nullptr) << why;
    speech->Say("dial one, three");
    server.WaitForHeldLine();
    speech->Say("dial two, seven");
    speech->Hush();
    speech->Say("the lock is open");
    EXPECT_TRUE(server.Release()) << "a call waited for the server's answer";
    // The newest request is carried out before the voice closes; those
    // passed over while the server was slow never reach it.
    speech.reset();
    const std::vector<std::string> lines = server.Lines();
    // After the client's name, the language of the texts; then the newest request.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "SET SELF LANGUAGE en");
    EXPECT_EQ(lines[2], "CANCEL SELF");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "the lock is open"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "dial two, seven"), lines.end());
}

}  // namespace
