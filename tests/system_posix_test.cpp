// SPDX-License-Identifier: GPL-2.0-or-later
// The host's system on Linux: the folders the desktop names, a hang-up of
// the terminal and an X server's socket; and the machine's full-width forms held against the C
// library's own JIS tables, which only this side has.

#include "host/desktop/screenshot.h"
#include "host/desktop/settings_file.h"
#include "host/system/system.h"
#include "pc98/screen.h"
#include "pc98/text.h"
#include "support/files.h"
#include "support/system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(PicturesFolder, FirstExistingOfTheDesktopsChoices) {
    TempFolder home;
    for (const char* sub : {"Pictures", "Bilder", "My Pictures", "config", ".config", "shots"})
        fs::create_directories(home / sub);
    const std::string h = home.path().string();

    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;  // @H stands for the home folder
        const char* userDirs;                            // ~/.config/user-dirs.dirs, or null
        const char* configUserDirs;                      // @H/config/user-dirs.dirs, or null
        std::string folder;
    };
    const Case cases[] = {
        {"the variable", {{"HOME", "@H"}, {"XDG_PICTURES_DIR", "@H/shots"}}, nullptr, nullptr, h + "/shots"},
        {"the variable before the file",
         {{"HOME", "@H"}, {"XDG_PICTURES_DIR", "@H/shots"}},
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         nullptr,
         h + "/shots"},
        {"a variable naming no folder",
         {{"HOME", "@H"}, {"XDG_PICTURES_DIR", "@H/none"}},
         nullptr,
         nullptr,
         h + "/Pictures"},
        {"a relative variable",
         {{"HOME", "@H"}, {"XDG_PICTURES_DIR", "shots"}},
         nullptr,
         nullptr,
         h + "/Pictures"},
        {"the desktop's file",
         {{"HOME", "@H"}},
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         nullptr,
         h + "/Bilder"},
        {"an absolute path in the file",
         {{"HOME", "@H"}},
         "XDG_PICTURES_DIR=\"@H/shots\"\n",
         nullptr,
         h + "/shots"},
        {"a blank and an escape in the file",
         {{"HOME", "@H"}},
         "  XDG_PICTURES_DIR=\"$HOME/My\\ Pictures\"\n",
         nullptr,
         h + "/My Pictures"},
        {"the last line of the file",
         {{"HOME", "@H"}},
         "XDG_PICTURES_DIR=\"$HOME/shots\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         nullptr,
         h + "/Bilder"},
        {"the file in XDG_CONFIG_HOME",
         {{"HOME", "@H"}, {"XDG_CONFIG_HOME", "@H/config"}},
         "XDG_PICTURES_DIR=\"$HOME/shots\"\n",
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         h + "/Bilder"},
        {"a file naming no folder",
         {{"HOME", "@H"}},
         "XDG_PICTURES_DIR=\"$HOME/none\"\n",
         nullptr,
         h + "/Pictures"},
        {"a file with a relative path",
         {{"HOME", "@H"}},
         "XDG_PICTURES_DIR=\"Bilder\"\n",
         nullptr,
         h + "/Pictures"},
        {"a tab before the name",
         {{"HOME", "@H"}},
         "\tXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         nullptr,
         h + "/Bilder"},
        {"the home itself", {{"HOME", "@H"}}, "XDG_PICTURES_DIR=\"$HOME\"\n", nullptr, h},
        {"a last line left open after a backslash",
         {{"HOME", "@H"}},
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_PICTURES_DIR=\"$HOME/shots\\",
         nullptr,
         h + "/Bilder"},
        {"a last line whose closing quote is escaped",
         {{"HOME", "@H"}},
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_PICTURES_DIR=\"$HOME/shots\\\"\n",
         nullptr,
         h + "/Bilder"},
        {"~/Pictures", {{"HOME", "@H"}}, nullptr, nullptr, h + "/Pictures"},
        {"no home", {}, nullptr, nullptr, "."},
        {"a home without Pictures", {{"HOME", "@H/shots"}}, nullptr, nullptr, "."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(home / ".config/user-dirs.dirs");
        fs::remove(home / "config/user-dirs.dirs");
        auto expand = [&](std::string text) {
            for (auto at = text.find("@H"); at != std::string::npos; at = text.find("@H"))
                text.replace(at, 2, h);
            return text;
        };
        if (c.userDirs) Write(home / ".config/user-dirs.dirs", expand(c.userDirs));
        if (c.configUserDirs) Write(home / "config/user-dirs.dirs", expand(c.configUserDirs));
        std::map<std::string, std::string> environment;
        for (const auto& [name, value] : c.environment) environment[name] = expand(value);
        const std::string folder = bax::sys::PicturesFolder([&](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(folder, c.folder);
    }
}

// The settings file's folder: the config home when it is absolute, else ~/.config.
TEST(SettingsFolder, InTheConfigHome) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        std::string folder;
    };
    const Case cases[] = {
        {"~/.config", {{"HOME", "/home/player"}}, "/home/player/.config/bax"},
        {"XDG_CONFIG_HOME",
         {{"HOME", "/home/player"}, {"XDG_CONFIG_HOME", "/srv/config"}},
         "/srv/config/bax"},
        {"a relative XDG_CONFIG_HOME",
         {{"HOME", "/home/player"}, {"XDG_CONFIG_HOME", "config"}},
         "/home/player/.config/bax"},
        {"an empty XDG_CONFIG_HOME",
         {{"HOME", "/home/player"}, {"XDG_CONFIG_HOME", ""}},
         "/home/player/.config/bax"},
        {"XDG_CONFIG_HOME without a home", {{"XDG_CONFIG_HOME", "/srv/config"}}, "/srv/config/bax"},
        {"no home", {}, ""},
        {"an empty home", {{"HOME", ""}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bax::sys::SettingsFolder([&](const char* name) -> const char* {
                      const auto found = c.environment.find(name);
                      return found == c.environment.end() ? nullptr : found->second.c_str();
                  }),
                  c.folder);
    }
}

// The player's languages as gettext reads them: LANGUAGE's list before the
// locale, but only where the locale is not C; the locale from LC_ALL, else
// LC_MESSAGES, else LANG.
TEST(UserLanguages, AsGettextReadsThem) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        std::vector<std::string> languages;
    };
    const Case cases[] = {
        {"LANG", {{"LANG", "ja_JP.UTF-8"}}, {"ja_JP.UTF-8"}},
        {"LC_MESSAGES over LANG", {{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, {"ja_JP.UTF-8"}},
        {"LC_ALL over both",
         {{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ja_JP.eucJP"}},
         {"ja_JP.eucJP"}},
        {"an empty LC_ALL is none", {{"LC_ALL", ""}, {"LANG", "ja_JP.UTF-8"}}, {"ja_JP.UTF-8"}},
        {"LANGUAGE first", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "ja:fr"}}, {"ja", "fr", "de_DE.UTF-8"}},
        {"LANGUAGE's empty parts", {{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", ":ja::"}}, {"ja", "de_DE.UTF-8"}},
        {"LANGUAGE in the C locale", {{"LANG", "C"}, {"LANGUAGE", "ja"}}, {}},
        {"LANGUAGE with no locale", {{"LANGUAGE", "ja"}}, {}},
        {"POSIX", {{"LC_ALL", "POSIX"}}, {}},
        {"C.UTF-8 is a locale of its own", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "ja"}}, {"ja", "C.UTF-8"}},
        {"nothing set", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bax::sys::UserLanguages([&](const char* name) -> const char* {
                      const auto found = c.environment.find(name);
                      return found == c.environment.end() ? nullptr : found->second.c_str();
                  }),
                  c.languages);
    }
}

// The files the host makes (pictures, the trace) are the player's to
// write and everyone's to read, and nobody's to run.
TEST(Files, MadeReadableByAllAndWritableByTheOwner) {
    const TempFolder folder;
    const mode_t old = umask(022);
    const bax::sys::NewFile made = bax::sys::CreateNewFile(folder / "shot.png");
    bax::sys::LineFile trace;
    const bool opened = trace.Open((folder / "trace").c_str());
    umask(old);
    ASSERT_NE(made.file, nullptr) << made.why;
    std::fclose(made.file);
    ASSERT_TRUE(opened);
    for (const char* name : {"shot.png", "trace"}) {
        struct stat info {};
        ASSERT_EQ(stat((folder / name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u) << name;
    }
}

// A settings file that is there but cannot be opened (no descriptor left
// for it, which even the superuser meets): one line with the system's reason.
TEST(SettingsFileOnDisk, OneThatCannotBeOpenedIsOneLineWithTheReason) {
#if BAX_SANITIZED
    // UndefinedBehaviorSanitizer opens a pipe to look at a stream's type, and
    // with every descriptor taken it cannot: it calls the stream no stream.
    GTEST_SKIP() << "the sanitizers need a file descriptor of their own";
#endif
    const TempFolder folder;
    const std::string path = folder / "bax.conf";
    Write(path, "scale = 3\n");
    const int lowest = open("/dev/null", O_RDONLY);
    close(lowest);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit none = old;
    none.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    std::vector<std::string> warnings;
    const bool read = bax::LoadSettingsFile(path, warnings).has_value();
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_FALSE(read);
    EXPECT_EQ(warnings, std::vector<std::string>{"bax: cannot read the settings file " + path + " (" +
                                                 std::strerror(EMFILE) + ")"});
}

// The combination's words: what follows the program's name, however many.
TEST(StartProgram, TheArgumentsAfterTheProgramsName) {
    char name[] = "bax", first[] = "1234", second[] = "";
    char* argv[] = {name, first, second, nullptr};
    EXPECT_EQ(bax::sys::StartProgram(3, argv), (std::vector<std::string>{"1234", ""}));
    EXPECT_EQ(bax::sys::StartProgram(1, argv), std::vector<std::string>{});
    // Started with no name at all, as a program may be.
    char* nothing[] = {nullptr};
    EXPECT_EQ(bax::sys::StartProgram(0, nothing), std::vector<std::string>{});
}

// What SDL says while it starts is held back, every byte of it however
// written, and stderr is the program's own again afterwards.
TEST(HeldStderr, TakesWhatIsWrittenAndPutsStderrBack) {
    const std::string said = "SDL's noise\n";
    const std::string noise(3 * 512 + 1 - said.size(), '.');  // with it, a byte past three reads
    const auto openFiles = [] {
        int open = 0;
        for (int fd = 0; fd < 1024; ++fd) open += fcntl(fd, F_GETFD) != -1;
        return open;
    };
    const int before = openFiles();
    testing::internal::CaptureStderr();
    std::string held;
    {
        bax::sys::HeldStderr hold;
        std::fputs(said.c_str(), stderr);
        EXPECT_EQ(write(STDERR_FILENO, noise.data(), noise.size()), static_cast<ssize_t>(noise.size()));
        held = hold.Release();
    }
    std::fputs("after\n", stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after\n");
    EXPECT_EQ(held, said + noise);
    EXPECT_EQ(openFiles(), before) << "a file was left open";
}

// ALSA's own complaints (a screenful on a computer without a sound card)
// are kept off stderr once SDL has loaded it.
TEST(QuietSoundLibraries, AlsasComplaintsAreKeptOffStderr) {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (alsa == nullptr) GTEST_SKIP() << "no ALSA here";
    using Open = int (*)(void**, const char*, int, int);
    const auto open = reinterpret_cast<Open>(dlsym(alsa, "snd_pcm_open"));
    using SetHandler = int (*)(void*);
    const auto setHandler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(setHandler, nullptr);
    setHandler(nullptr);  // ALSA's own, whatever ran before
    bax::sys::QuietSoundLibraries();
    void* pcm = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_LT(open(&pcm, "bax-no-such-device", 0, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    setHandler(nullptr);
    dlclose(alsa);
}

// Wayland is left out only where it cannot be reached: no XDG_RUNTIME_DIR
// and no absolute WAYLAND_DISPLAY.
TEST(VideoDrivers, WaylandOnlyWhereItCanBeReached) {
    const struct {
        const char* runtime;
        const char* wayland;
        const char* drivers;
    } cases[] = {
        {"/run/user/1000", nullptr, nullptr},           {"/run/user/1000", "wayland-0", nullptr},
        {nullptr, "/run/wayland-1", nullptr},           {"", "/tmp/w", nullptr},
        {nullptr, nullptr, "x11,kmsdrm,offscreen"},     {"", nullptr, "x11,kmsdrm,offscreen"},
        {nullptr, "wayland-0", "x11,kmsdrm,offscreen"}, {nullptr, "", "x11,kmsdrm,offscreen"},
    };
    for (const auto& c : cases) {
        const Environment environment{{"XDG_RUNTIME_DIR", c.runtime}, {"WAYLAND_DISPLAY", c.wayland}};
        const char* drivers = bax::sys::VideoDriversToTry(Variables());
        EXPECT_EQ(drivers == nullptr ? "(SDL's choice)" : std::string(drivers),
                  c.drivers == nullptr ? "(SDL's choice)" : std::string(c.drivers))
            << (c.runtime ? c.runtime : "unset") << ", " << (c.wayland ? c.wayland : "unset");
    }
}

// An X server of the test's own: a socket taking connections in the
// abstract namespace, where X servers listen, at a number nothing else has.
class ListeningDisplay {
public:
    ListeningDisplay() {
        for (number_ = 7000 + static_cast<unsigned>(getpid() % 20000); number_ < 29000; ++number_) {
            socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = std::string(1, '\0') + "/tmp/.X11-unix/X" + std::to_string(number_);
            std::memcpy(address.sun_path, path.data(), path.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
            if (bind(socket_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                listen(socket_, 4) == 0)
                return;
            close(socket_);
            socket_ = -1;
        }
    }
    ListeningDisplay(const ListeningDisplay&) = delete;
    ListeningDisplay& operator=(const ListeningDisplay&) = delete;
    ~ListeningDisplay() {
        if (socket_ >= 0) close(socket_);
    }
    bool Listening() const { return socket_ >= 0; }
    std::string Number() const { return std::to_string(number_); }
    void StopListening() {
        close(socket_);
        socket_ = -1;
    }

private:
    unsigned number_ = 0;
    int socket_ = -1;
};

TEST(LookForXServer, ThisMachinesSocketsAreLookedAtAndNoOthers) {
    using bax::sys::XServer;
    ListeningDisplay display;
    ASSERT_TRUE(display.Listening());
    const std::string n = display.Number();
    const struct {
        std::string value;
        XServer server;
    } cases[] = {
        {":" + n, XServer::kListening},
        {":" + n + ".0", XServer::kListening},
        {"unix:" + n, XServer::kListening},
        {"unix/:" + n + ".1", XServer::kListening},
        {"unix/unix:" + n, XServer::kListening},
        // Another machine's, or through TCP: not for a look at a socket.
        {"elsewhere:" + n, XServer::kUnknown},
        {"localhost:" + n + ".0", XServer::kUnknown},
        {"tcp/:" + n, XServer::kUnknown},
        // Names of no display.
        {"", XServer::kUnknown},
        {n, XServer::kUnknown},
        {":", XServer::kUnknown},
        {":x", XServer::kUnknown},
        {":" + n + "x", XServer::kUnknown},
        {":99999999999999999999", XServer::kUnknown},
    };
    for (const auto& c : cases) EXPECT_EQ(bax::sys::LookForXServer(c.value.c_str()), c.server) << c.value;
    EXPECT_EQ(bax::sys::LookForXServer(nullptr), XServer::kUnknown);
    display.StopListening();
    EXPECT_EQ(bax::sys::LookForXServer((":" + n).c_str()), XServer::kNone);
    EXPECT_EQ(bax::sys::LookForXServer(("unix:" + n + ".0").c_str()), XServer::kNone);
}

// Without a file to hold it in (no descriptor left for one), stderr is
// left as it was, and so is every other file of the program.
void HoldStderrWithNoFileToHoldItIn() {
    struct stat before {};
    fstat(STDERR_FILENO, &before);
    const int inBefore = fcntl(STDIN_FILENO, F_GETFD);
    const int lowest = open("/dev/null", O_RDONLY);
    close(lowest);
    rlimit old{};
    getrlimit(RLIMIT_NOFILE, &old);
    rlimit none = old;
    none.rlim_cur = static_cast<rlim_t>(lowest);
    setrlimit(RLIMIT_NOFILE, &none);
    std::string held;
    {
        bax::sys::HeldStderr hold;
        held = hold.Release();
    }
    setrlimit(RLIMIT_NOFILE, &old);
    struct stat after {};
    fstat(STDERR_FILENO, &after);
    const bool same = before.st_dev == after.st_dev && before.st_ino == after.st_ino &&
                      fcntl(STDIN_FILENO, F_GETFD) == inBefore;
    std::_Exit(same && held.empty() ? 0 : 1);
}

TEST(HeldStderrDeathTest, WithNoFileToHoldItInNothingIsMoved) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(HoldStderrWithNoFileToHoldItIn(), testing::ExitedWithCode(0), "");
}

// A hang-up ends the run, unless it was ignored when the game started (nohup).
TEST(EndRequests, AHangUpIsNoticedUnlessIgnored) {
    struct sigaction old {};
    sigaction(SIGHUP, nullptr, &old);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, nullptr);
    bax::sys::CatchEndRequests();
    std::raise(SIGHUP);
    EXPECT_FALSE(bax::sys::EndRequested());

    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(SIGHUP, &plain, nullptr);
    bax::sys::CatchEndRequests();
    std::raise(SIGHUP);
    EXPECT_TRUE(bax::sys::EndRequested());
    sigaction(SIGHUP, &old, nullptr);
}

// A disk that fills while the picture is written (here a limit on the size
// of any file the tests write, for a moment): no half-written picture is
// left under a name of ours, and the line says why.
TEST(Screenshot, AFullDiskLeavesNoHalfWrittenPicture) {
    const TempFolder folder;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string line = bax::SaveScreenshot(pc98::TheScreen(), folder.path().string());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(line, "bax: cannot save a screenshot in " + folder.path().string() + " (" +
                        std::strerror(EFBIG) + ")");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// `text` through the C library's converter from one encoding to another;
// empty when it has no such converter or cannot convert the text.
std::string Convert(const char* from, const char* to, std::string_view text) {
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) return {};
    std::string in(text), out(32, '\0');
    char* read = in.data();
    char* write = out.data();
    std::size_t left = in.size(), room = out.size();
    const bool done = iconv(converter, &read, &left, &write, &room) != static_cast<std::size_t>(-1) &&
                      iconv(converter, nullptr, nullptr, &write, &room) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!done) return {};
    out.resize(out.size() - room);
    return out;
}

// The C library spells a half-width katakana in full width only under a
// UTF-8 locale's transliteration; C.UTF-8 is always there.
class Utf8Locale {
public:
    Utf8Locale() : old_(std::setlocale(LC_CTYPE, nullptr)) {
        ok = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    }
    ~Utf8Locale() { std::setlocale(LC_CTYPE, old_.c_str()); }
    bool ok = false;

private:
    std::string old_;
};

TEST(Text, FullWidthFormsAreTheJisCharactersOfTheSameName) {
    Utf8Locale locale;
    ASSERT_TRUE(locale.ok) << "no C.UTF-8 locale";
    // The machine's own choices: the full-width blank, the minus sign for the
    // hyphen, the curly quotes, the yen sign and the overline (its 0x5C and
    // 0x7E), and the sound marks standing alone.
    const std::map<int, std::string> own = {
        {' ', "\x81\x40"},  {'-', "\x81\x7c"}, {'"', "\x81\x68"},  {'\'', "\x81\x66"},
        {'\\', "\x81\x8f"}, {'~', "\x81\x50"}, {0xDE, "\x81\x4a"}, {0xDF, "\x81\x4b"},
    };
    for (int code = 0; code <= 0xFF; ++code) {
        const char byte = static_cast<char>(code);
        std::string expected(1, byte);  // a byte with no full-width form stays as it is
        if (own.contains(code)) {
            expected = own.at(code);
        } else if (code >= 0x21 && code <= 0x7E) {
            // ASCII's full-width forms stand in Unicode in ASCII's order from U+FF01.
            const char16_t wide = static_cast<char16_t>(0xFF01 + code - 0x21);
            expected =
                Convert("UTF-16LE", "SHIFT_JIS", std::string_view(reinterpret_cast<const char*>(&wide), 2));
        } else if (code >= 0xA1 && code <= 0xDF) {
            // JIS's full-width katakana of the same name, as the converter to
            // ISO-2022-JP, which has no half-width ones, spells them.
            expected = Convert("ISO-2022-JP", "SHIFT_JIS",
                               Convert("SHIFT_JIS", "ISO-2022-JP//TRANSLIT", {&byte, 1}));
        }
        ASSERT_FALSE(expected.empty()) << std::hex << code;
        // The byte alone, the text's last: nothing after it may be read.
        EXPECT_EQ(FullWidthText({&byte, 1}), expected) << std::hex << code;
    }
}

}  // namespace
