// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file as the program loads it from the disk: what a
// bax.conf.txt beside it (Notepad's name for it) says, and a file saved as
// UTF-16 read as its settings.

#include "host/core/texts.h"
#include "host/desktop/settings_file.h"
#include "host/system/system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

const bax::Lookup kNoVariables = [](const char*) -> const char* { return nullptr; };

TEST(SettingsFileOnDisk, ABaxConfTxtIsNotReadButSaysWhatToDo) {
    enum class Txt { None, File, Folder };
    struct Case {
        const char* what;
        bool conf;  // bax.conf is there, holding "scale = 3"
        Txt txt;    // what bax.conf.txt is, holding "scale = 5" when a file
        int scale;
        const char* warning;  // after "bax: <folder>/bax.conf.txt", or null for none
    };
    const Case cases[] = {
        {"neither", false, Txt::None, 2, nullptr},
        {"bax.conf alone", true, Txt::None, 3, nullptr},
        {"bax.conf.txt alone", false, Txt::File, 2,
         " is not read: rename it bax.conf, without .txt (Notepad adds it unless the type is \"All files\")"},
        {"both", true, Txt::File, 3,
         " is not read, only bax.conf beside it: move its settings into bax.conf and remove it"},
        {"a folder called bax.conf.txt", false, Txt::Folder, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = bax::sys::PathIn(Utf8(folder.path()), "bax.conf");
        if (c.conf) std::ofstream(bax::sys::FilePath(path), std::ios::binary) << "scale = 3\n";
        if (c.txt == Txt::File)
            std::ofstream(bax::sys::FilePath(path + ".txt"), std::ios::binary) << "scale = 5\n";
        if (c.txt == Txt::Folder) fs::create_directory(bax::sys::FilePath(path + ".txt"));

        std::vector<std::string> warnings;
        const std::optional<bax::SettingsFile> file = bax::LoadSettingsFile(path, warnings);
        EXPECT_EQ(file.has_value(), c.conf);
        EXPECT_EQ(bax::ReadSettings(kNoVariables, file, warnings).scale, c.scale);
        if (c.warning == nullptr) {
            EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
        } else {
            EXPECT_EQ(warnings, std::vector<std::string>{"bax: " + path + ".txt" + c.warning});
        }
    }
}

// Notepad's "UTF-16 LE" and "UTF-16 BE", mark and all, with Windows' line ends.
TEST(SettingsFileOnDisk, AFileSavedAsUtf16GivesItsSettings) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        TempFolder folder;
        const std::string path = bax::sys::PathIn(Utf8(folder.path()), "bax.conf");
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : std::string("scale = 4\r\nshow_selected = 1\r\n"))
            bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        std::ofstream(bax::sys::FilePath(path), std::ios::binary) << bytes;

        std::vector<std::string> warnings;
        const bax::Settings settings =
            bax::ReadSettings(kNoVariables, bax::LoadSettingsFile(path, warnings), warnings);
        EXPECT_EQ(settings.scale, 4);
        EXPECT_TRUE(settings.showSelected);
        EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
    }
}

// The desktop's settings choose the language of their own warnings: the
// file's or the variable's language, else the system's, is in use once
// they are read, and every warning is in it.
TEST(SettingsFileOnDisk, TheWarningsAreInTheLanguageTheSettingsChoose) {
    struct Case {
        const char* what;
        const char* file;
        std::map<std::string, std::string> environment;
        const char* language;
        const char* warning;  // after "bax: <path>:2: "
    };
    const Case cases[] = {
        {"none chosen", "scale = 9\n", {}, "en", "\"scale = 9\" is not a whole number from 1 to 8; using 2"},
        {"the system's",
         "scale = 9\n",
         {{"LANG", "ja_JP.UTF-8"}},
         "ja",
         "\"scale = 9\" は 1 から 8 までの整数ではありません。2 を使います"},
        {"the file's, after the warning",
         "scale = 9\nlanguage = ja\n",
         {},
         "ja",
         "\"scale = 9\" は 1 から 8 までの整数ではありません。2 を使います"},
        {"the file's over the system's",
         "scale = 9\nlanguage = en\n",
         {{"LANG", "ja_JP.UTF-8"}},
         "en",
         "\"scale = 9\" is not a whole number from 1 to 8; using 2"},
        {"the variable's over the file's",
         "scale = 9\nlanguage = en\n",
         {{"BAX_LANGUAGE", "ja"}},
         "ja",
         "\"scale = 9\" は 1 から 8 までの整数ではありません。2 を使います"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        // Windows takes its language from its own settings, not from LANG.
        if (c.environment.count("LANG") != 0 &&
            std::string(bax::LanguageFor(bax::sys::UserLanguages(lookup))) != "ja")
            continue;
        bax::UseLanguage("en");
        TempFolder folder;
        const std::string path = bax::sys::PathIn(Utf8(folder.path()), "bax.conf");
        std::ofstream(bax::sys::FilePath(path), std::ios::binary) << c.file;
        std::vector<std::string> warnings;
        bax::LoadSettings(lookup, path, warnings);
        EXPECT_STREQ(bax::LanguageInUse(), c.language);
        EXPECT_EQ(warnings, std::vector<std::string>{"bax: " + path + ":1: " + c.warning});
    }
    bax::UseLanguage("en");
}

}  // namespace
