// SPDX-License-Identifier: GPL-2.0-or-later
// The system's voice on Linux: speech-dispatcher, the speech service that
// screen readers share, through its client library. The library is loaded
// when speech is asked for, so that bax runs where it is not installed; its
// header gives the types only.
#include "host/system/speech.h"
#include "host/system/speech_posix.h"
#include "host/system/system.h"

#include <libspeechd.h>

#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace bax::sys {
namespace {

// The calls of the client library that bax makes.
struct Client {
    void* library = nullptr;
    decltype(&spd_open2) open = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
    decltype(&spd_close) close = nullptr;
    decltype(&spd_set_language) setLanguage = nullptr;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool Load(const char* name, Client& client, std::string& why) {
    client.library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (client.library == nullptr) {
        const char* error = dlerror();
        why = OneLine(error != nullptr ? error : std::string(name) + " cannot be loaded");
        return false;
    }
    const char* missing = nullptr;
    if (!Find(client.library, "spd_open2", client.open))
        missing = "spd_open2";
    else if (!Find(client.library, "spd_say", client.say))
        missing = "spd_say";
    else if (!Find(client.library, "spd_cancel", client.cancel))
        missing = "spd_cancel";
    else if (!Find(client.library, "spd_close", client.close))
        missing = "spd_close";
    else if (!Find(client.library, "spd_set_language", client.setLanguage))
        missing = "spd_set_language";
    if (missing != nullptr) {
        why = std::string(name) + " has no " + missing;
        dlclose(client.library);
        return false;
    }
    return true;
}

// What the game's thread and the connection's thread share. The connection
// lives on a thread of its own, since the client library waits for the
// server's answer to every request, and the game must not.
struct Line {
    enum class State { Connecting, Connected, Failed };

    // What to do next: cut what is being said, and say `text` if any.
    struct Request {
        std::string text;
    };

    Line(const Client& client, std::chrono::milliseconds patience, std::string_view language)
        : client(client), patience(patience), language(language) {}

    const Client client;
    const std::chrono::milliseconds patience;
    const std::string language;  // of the texts, for the server's choice of voice
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Connecting;
    std::string why;
    std::optional<Request> next;
    bool ending = false;  // no more requests will come
};

// The connection's thread.
void Serve(const std::shared_ptr<Line>& line) {
    // A server that goes away while a request is written would end the
    // whole program by SIGPIPE: on this thread the write only fails.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    char* error = nullptr;
    SPDConnection* connection =
        line->client.open("bax", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error);
    std::string failure;
    if (connection == nullptr) {
        failure = OneLine(error != nullptr ? error : N_("speech-dispatcher does not answer"));
    } else if (connection->stream == nullptr) {
        // The library lets go of a connection the server closed unasked.
        // Read through a volatile, so that the optimiser keeps the text whole
        // in the program file, where lintian reads it.
        const char* volatile closed = N_("speech-dispatcher closed the connection at once");
        failure = closed;
        line->client.close(connection);
        connection = nullptr;
    }
    std::free(error);
    {
        std::lock_guard lock(line->mutex);
        if (line->state == Line::State::Connecting) {
            line->state = connection != nullptr ? Line::State::Connected : Line::State::Failed;
            line->why = failure;
        } else if (connection != nullptr) {
            // Open gave up on the server before it answered.
            line->client.close(connection);
            connection = nullptr;
        }
    }
    line->changed.notify_all();
    if (connection == nullptr) return;

    // A server that stops answering is given up for lost: the library takes
    // a failed read for a closed connection, and every later call returns
    // at once.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(line->patience);
    const auto micro = std::chrono::duration_cast<std::chrono::microseconds>(line->patience - seconds);
    const timeval limit{static_cast<time_t>(seconds.count()), static_cast<suseconds_t>(micro.count())};
    setsockopt(connection->socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(connection->socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);

    // The server speaks the texts with a voice of their language.
    line->client.setLanguage(connection, line->language.c_str());

    for (;;) {
        Line::Request request;
        {
            std::unique_lock lock(line->mutex);
            line->changed.wait(lock, [&] { return line->next.has_value() || line->ending; });
            // The last request is carried out before the end, so that the
            // words said as the program ends are heard.
            if (!line->next) break;
            request = std::move(*line->next);
            line->next.reset();
        }
        line->client.cancel(connection);
        if (!request.text.empty()) line->client.say(connection, SPD_TEXT, request.text.c_str());
    }
    line->client.close(connection);
}

class Dispatcher final : public Speech {
public:
    Dispatcher(std::shared_ptr<Line> line, std::thread worker)
        : line_(std::move(line)), worker_(std::move(worker)) {}
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    ~Dispatcher() override {
        {
            std::lock_guard lock(line_->mutex);
            line_->ending = true;
        }
        line_->changed.notify_all();
        worker_.join();
        dlclose(line_->client.library);
    }

    void Say(std::string_view text) override { Post(Line::Request{std::string(text)}); }
    void Hush() override { Post(Line::Request{}); }

private:
    // Only the newest request matters: one not yet begun is passed over, as
    // the newer one would cut it at once anyway.
    void Post(Line::Request request) {
        {
            std::lock_guard lock(line_->mutex);
            line_->next = std::move(request);
        }
        line_->changed.notify_all();
    }

    const std::shared_ptr<Line> line_;
    std::thread worker_;
};

}  // namespace

std::string OneLine(std::string_view text) {
    std::string line;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = !line.empty();
            continue;
        }
        if (blank) line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

std::unique_ptr<Speech> OpenSpeechDispatcher(const char* library, std::chrono::milliseconds patience,
                                             std::string_view language, std::string& why) {
    Client client;
    if (!Load(library, client, why)) return nullptr;
    auto line = std::make_shared<Line>(client, patience, language);
    std::thread worker(Serve, line);
    std::unique_lock lock(line->mutex);
    if (!line->changed.wait_for(lock, patience, [&] { return line->state != Line::State::Connecting; })) {
        // A server that takes no call, or a start that hangs: the thread is
        // left to end when the library lets it, and the library stays loaded
        // under it.
        line->state = Line::State::Failed;
        why = N_("speech-dispatcher does not answer");
        lock.unlock();
        worker.detach();
        return nullptr;
    }
    if (line->state == Line::State::Failed) {
        why = line->why;
        lock.unlock();
        worker.join();
        dlclose(client.library);
        return nullptr;
    }
    lock.unlock();
    return std::make_unique<Dispatcher>(line, std::move(worker));
}

std::unique_ptr<Speech> Speech::Open(std::string_view language, std::string& why) {
    return OpenSpeechDispatcher(kSpeechClientLibrary, kSpeechPatience, language, why);
}

}  // namespace bax::sys
