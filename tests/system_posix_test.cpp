// SPDX-License-Identifier: GPL-2.0-or-later
// The host's system on Linux: the folders the desktop names and a hang-up
// of the terminal.

#include "host/system.h"
#include "support/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>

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

}  // namespace
