// SPDX-License-Identifier: GPL-2.0-or-later
// The host's system on Linux: the folders the desktop names and a hang-up
// of the terminal; and the machine's full-width forms held against the C
// library's own JIS tables, which only this side has.

#include "host/screenshot.h"
#include "host/system.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "support/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/resource.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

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
        {"the variable before the file", {{"HOME", "@H"}, {"XDG_PICTURES_DIR", "@H/shots"}},
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, h + "/shots"},
        {"a variable naming no folder", {{"HOME", "@H"}, {"XDG_PICTURES_DIR", "@H/none"}}, nullptr,
         nullptr, h + "/Pictures"},
        {"a relative variable", {{"HOME", "@H"}, {"XDG_PICTURES_DIR", "shots"}}, nullptr, nullptr,
         h + "/Pictures"},
        {"the desktop's file", {{"HOME", "@H"}},
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         nullptr, h + "/Bilder"},
        {"an absolute path in the file", {{"HOME", "@H"}}, "XDG_PICTURES_DIR=\"@H/shots\"\n", nullptr,
         h + "/shots"},
        {"a blank and an escape in the file", {{"HOME", "@H"}},
         "  XDG_PICTURES_DIR=\"$HOME/My\\ Pictures\"\n", nullptr, h + "/My Pictures"},
        {"the last line of the file", {{"HOME", "@H"}},
         "XDG_PICTURES_DIR=\"$HOME/shots\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", nullptr, h + "/Bilder"},
        {"the file in XDG_CONFIG_HOME", {{"HOME", "@H"}, {"XDG_CONFIG_HOME", "@H/config"}},
         "XDG_PICTURES_DIR=\"$HOME/shots\"\n", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", h + "/Bilder"},
        {"a file naming no folder", {{"HOME", "@H"}}, "XDG_PICTURES_DIR=\"$HOME/none\"\n", nullptr,
         h + "/Pictures"},
        {"a file with a relative path", {{"HOME", "@H"}}, "XDG_PICTURES_DIR=\"Bilder\"\n", nullptr,
         h + "/Pictures"},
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
        {"XDG_CONFIG_HOME", {{"HOME", "/home/player"}, {"XDG_CONFIG_HOME", "/srv/config"}},
         "/srv/config/bax"},
        {"a relative XDG_CONFIG_HOME", {{"HOME", "/home/player"}, {"XDG_CONFIG_HOME", "config"}},
         "/home/player/.config/bax"},
        {"an empty XDG_CONFIG_HOME", {{"HOME", "/home/player"}, {"XDG_CONFIG_HOME", ""}},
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
    const bax::Screenshot shot = bax::SaveScreenshot(pc98::TheScreen(), folder.path().string());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(shot.saved);
    EXPECT_EQ(shot.line, "bax: cannot save a screenshot in " + folder.path().string() + " (" +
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
    Utf8Locale() : old_(std::setlocale(LC_CTYPE, nullptr)) { ok = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr; }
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
        {' ', "\x81\x40"}, {'-', "\x81\x7c"}, {'"', "\x81\x68"}, {'\'', "\x81\x66"},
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
            expected = Convert("UTF-16LE", "SHIFT_JIS", std::string_view(reinterpret_cast<const char*>(&wide), 2));
        } else if (code >= 0xA1 && code <= 0xDF) {
            // JIS's full-width katakana of the same name, as the converter to
            // ISO-2022-JP, which has no half-width ones, spells them.
            expected = Convert("ISO-2022-JP", "SHIFT_JIS", Convert("SHIFT_JIS", "ISO-2022-JP//TRANSLIT", {&byte, 1}));
        }
        ASSERT_FALSE(expected.empty()) << std::hex << code;
        // The byte alone, the text's last: nothing after it may be read.
        EXPECT_EQ(FullWidthText({&byte, 1}), expected) << std::hex << code;
    }
}

}  // namespace
