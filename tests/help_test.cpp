// SPDX-License-Identifier: GPL-2.0-or-later
// What `bax --help` teaches: the goal, what the click means, shown by an
// example that the game's own turn check bears out, practice with a known
// combination, and the two assists that help; each system's in its own words.

#include "game/lock.h"
#include "host/core/settings.h"
#include "host/core/texts.h"
#include "host/core/usage.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

const bax::SystemWords kLinux{"bax", "the manual page, bax(6)"};
const bax::SystemWords kWindows{"bax.exe", "README.txt beside bax.exe"};

// The help as one line of prose, for sentences that wrap: a line's end is
// a blank, or nothing in a language that sets none between its words.
std::string Flowing(const bax::SystemWords& words, const char* lineEnd = " ") {
    const std::string text = bax::UsageText(words, "/home/p/.config/bax/bax.conf");
    return std::regex_replace(std::regex_replace(text, std::regex("\n"), lineEnd), std::regex(" +"), " ");
}

// Each test leaves the host in English, as a run starts.
class Help : public ::testing::Test {
protected:
    void TearDown() override { bax::UseLanguage("en"); }
};

TEST_F(Help, SpeaksOfEachSystemInItsOwnWords) {
    struct Case {
        bax::SystemWords words;
        std::vector<std::string> says, never;
        const char* language = "en";
    };
    const Case cases[] = {
        {kLinux,
         {"Usage: bax [COMBINATION]\n", "\n       bax --help | --version\n",
          "\"bax\" sets the lock at random", "\"bax 1234\" is practice",
          "\nMore is told in the manual page, bax(6).\n"},
         {"bax.exe", "README"}},
        {kWindows,
         {"Usage: bax.exe [COMBINATION]\n", "\n       bax.exe --help | --version\n",
          "\"bax.exe\" sets the lock at random", "\"bax.exe 1234\" is practice",
          "\nMore is told in README.txt beside bax.exe.\n"},
         {"bax(6)", "manual page", "\"bax ", "Usage: bax "}},
        // In Japanese, the Windows help points to the Japanese README beside the English one.
        {kLinux,
         {"使用法: bax [組み合わせ番号]\n", "「bax」と起動すると", "「bax 1234」は",
          "\n詳しくは、マニュアルページ bax(6) を読んでください。\n"},
         {"bax.exe", "README", "Usage"},
         "ja"},
        {kWindows,
         {"使用法: bax.exe [組み合わせ番号]\n", "「bax.exe 1234」は",
          "\n詳しくは、bax.exe と同じフォルダーにある README-ja.txt を読んでください。\n"},
         {"bax(6)", "マニュアルページ", "「bax 1234」", "Usage"},
         "ja"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.words.program) + " in " + c.language);
        bax::UseLanguage(c.language);
        const std::string help = bax::UsageText(c.words, "C:\\Users\\p\\AppData\\Roaming\\bax\\bax.conf");
        for (const std::string& words : c.says) EXPECT_NE(help.find(words), std::string::npos) << words;
        for (const std::string& words : c.never) EXPECT_EQ(help.find(words), std::string::npos) << words;
        EXPECT_TRUE(help.ends_with(".\n") || help.ends_with("。\n"));
    }
}

// In every language of the catalogue the help's lines fit a terminal of 80
// columns (a wide character takes two), and it lists every setting of the
// table, one a line, in the table's order.
TEST_F(Help, FitsTheTerminalAndListsEverySettingInEveryLanguage) {
    for (const bax::LanguageInfo& language : bax::Languages()) {
        bax::UseLanguage(language.code);
        for (const bax::SystemWords& words : {kLinux, kWindows}) {
            SCOPED_TRACE(std::string(language.code) + ", " + words.program);
            const std::string help =
                bax::UsageText(words, "C:\\Users\\player\\AppData\\Roaming\\bax\\bax.conf");
            for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
                 start = end + 1)
                EXPECT_LE(bax::Columns(help.substr(start, end - start)), 79u)
                    << help.substr(start, end - start);
            std::size_t at = 0;
            for (const bax::SettingInfo& setting : bax::AllSettings()) {
                std::string line = std::string("\n  ") + setting.name;
                line.resize(18, ' ');  // the name's column
                at = help.find(line, at);
                ASSERT_NE(at, std::string::npos) << setting.name;
            }
        }
    }
}

// In every language each setting's description starts in the same column
// of the terminal, whatever the width of its values' words (a wide
// character takes two).
TEST_F(Help, TheSettingsDescriptionsLineUpInEveryLanguage) {
    for (const bax::LanguageInfo& language : bax::Languages()) {
        SCOPED_TRACE(language.code);
        bax::UseLanguage(language.code);
        const std::string help = bax::SettingsHelp();
        std::vector<std::size_t> columns;
        std::vector<std::string> lines;
        for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = help.substr(start, end - start);
            // The description: past the name and the values, and the blanks after them.
            const std::size_t values = line.find_first_not_of(' ', line.find(' ', 2));
            const std::size_t description = line.find_first_not_of(' ', line.find(' ', values));
            ASSERT_NE(description, std::string::npos) << line;
            columns.push_back(bax::Columns(line.substr(0, description)));
            lines.push_back(line);
        }
        ASSERT_EQ(columns.size(), bax::AllSettings().size()) << help;
        for (std::size_t i = 1; i < columns.size(); ++i)
            EXPECT_EQ(columns[i], columns[0]) << lines[i] << "\n" << lines[0];
    }
}

TEST_F(Help, SaysTheGoalAndWhatTheClickMeans) {
    const std::string help = Flowing(kLinux);
    for (
        const char* words : {
            "Find the lock's hidden four-digit combination.",
            "After a turn, a click means that the dial you turned now stands as many steps from its digit of "
            "the combination as some other dial stands from its own, both counted upwards (9 turns up to 0).",
            "the machine plays no click",
        }) {
        EXPECT_NE(help.find(words), std::string::npos) << words;
    }
    // Playing comes first; practice after it.
    EXPECT_LT(help.find("\"bax\" sets the lock at random"), help.find("\"bax 1234\" is practice"));
}

// The example's steps and clicks are the game's, in every language: its
// turn check, given the example's combination and dials, clicks exactly
// where the help says.
TEST_F(Help, TheClicksExampleIsTheGames) {
    const struct {
        const char* language;
        const char* lineEnd;
        const char* example;  // the combination, the dials, their steps above the combination
        const char* turn;     // a turn: the dial, up or down, the digit it shows, whether it clicks
        const char* up;
        const char* clicks;
    } cases[] = {
        {"en", " ",
         "the combination is (\\d) (\\d) (\\d) (\\d) and the dials show (\\d) (\\d) (\\d) (\\d): they stand "
         "(\\d), (\\d), (\\d) and (\\d) steps above their digits",
         "[Tt]urning dial (\\d) (up|down) to (\\d) (clicks|does not)", "up", "clicks"},
        {"ja", "",
         "組み合わせ番号が (\\d) (\\d) (\\d) (\\d) で、ダイヤルが (\\d) (\\d) (\\d) (\\d) のとき、それぞれ "
         "(\\d)、(\\d)、(\\d)、(\\d) だけ上に進んでいます",
         "ダイヤル(\\d)を(上|下)に回して(\\d)に(?:すると|しても)(カチッと鳴ります|鳴りません)", "上",
         "カチッと鳴ります"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        bax::UseLanguage(c.language);
        const std::string help = Flowing(kLinux, c.lineEnd);
        std::smatch found;
        ASSERT_TRUE(std::regex_search(help, found, std::regex(c.example))) << help;
        int combination[4], dials[4];
        for (int i = 0; i < 4; ++i) {
            combination[i] = std::stoi(found[1 + i]);
            dials[i] = std::stoi(found[5 + i]);
            EXPECT_EQ(std::stoi(found[9 + i]), (dials[i] - combination[i] + 10) % 10) << "dial " << i + 1;
        }
        const std::string rest = found.suffix();
        const std::regex turn(c.turn);
        int clicks = 0, silent = 0;
        for (auto at = std::sregex_iterator(rest.begin(), rest.end(), turn); at != std::sregex_iterator();
             ++at) {
            const int dial = std::stoi((*at)[1]), to = std::stoi((*at)[3]);
            const bool click = (*at)[4] == c.clicks;
            SCOPED_TRACE(at->str());
            const int from = dials[dial - 1];
            EXPECT_EQ((to - from + 10) % 10, (*at)[2] == c.up ? 1 : 9) << "not one turn";
            TestHost host;
            for (int i = 0; i < 4; ++i) {
                Combination[i + 1] = static_cast<float>(combination[i]);
                Dial[i + 1] = static_cast<float>(i + 1 == dial ? to : dials[i]);
            }
            Selected = static_cast<float>(dial);
            CheckTurn();
            host.Wait(1);
            EXPECT_EQ(!host.tones.empty(), click);
            ++(click ? clicks : silent);
        }
        // Both: a turn that clicks and one that does not.
        EXPECT_GE(clicks, 1);
        EXPECT_GE(silent, 1);
    }
}

// The assists the help points to are settings the file takes, and do what
// it says they do.
TEST_F(Help, PointsToTheMarkAndTheClicksSign) {
    const std::string help = Flowing(kLinux);
    const std::size_t at = help.find("Nothing marks the selected dial, and the click is only heard");
    ASSERT_NE(at, std::string::npos);
    const std::string pointer = help.substr(at, help.find(". ", at) - at);
    for (const auto& [line, flag] : {std::pair{"show_selected = 1", &bax::Settings::showSelected},
                                     std::pair{"show_click = 1", &bax::Settings::showClick}}) {
        SCOPED_TRACE(line);
        EXPECT_NE(pointer.find(line), std::string::npos) << pointer;
        std::vector<std::string> warnings;
        const bax::Settings settings = bax::ReadSettings([](const char*) -> const char* { return nullptr; },
                                                         bax::SettingsFile{"help", line}, warnings);
        EXPECT_TRUE(settings.*flag);
        EXPECT_TRUE(warnings.empty());
    }
}

}  // namespace
