// SPDX-License-Identifier: GPL-2.0-or-later
// What `bax --help` teaches: the goal, what the click means, shown by an
// example that the game's own turn check bears out, practice with a known
// combination, and the two assists that help; each system's in its own words.

#include "game/lock.h"
#include "host/core/settings.h"
#include "host/core/usage.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

const bax::SystemWords kLinux{"bax", "the manual page, bax(6)"};
const bax::SystemWords kWindows{"bax.exe", "README.txt beside bax.exe"};

// The help as one line of prose, for sentences that wrap.
std::string Flowing(const bax::SystemWords& words) {
    std::string text = bax::UsageText(words, "/home/p/.config/bax/bax.conf");
    for (char& c : text)
        if (c == '\n') c = ' ';
    return std::regex_replace(text, std::regex(" +"), " ");
}

TEST(Help, SpeaksOfEachSystemInItsOwnWords) {
    struct Case {
        bax::SystemWords words;
        std::vector<std::string> says, never;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.program);
        const std::string help = bax::UsageText(c.words, "C:\\Users\\p\\AppData\\Roaming\\bax\\bax.conf");
        for (const std::string& words : c.says) EXPECT_NE(help.find(words), std::string::npos) << words;
        for (const std::string& words : c.never) EXPECT_EQ(help.find(words), std::string::npos) << words;
        EXPECT_TRUE(help.ends_with(".\n"));
        for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
}

TEST(Help, SaysTheGoalAndWhatTheClickMeans) {
    const std::string help = Flowing(kLinux);
    const char* const said[] = {
        "Find the lock's hidden four-digit combination.",
        "After a turn, a click means that the dial you turned now stands as many steps from its digit of "
        "the combination as some other dial stands from its own, both counted upwards (9 turns up to 0).",
        "the machine plays no click",
    };
    for (const char* words : said) EXPECT_NE(help.find(words), std::string::npos) << words;
    // Playing comes first; practice after it.
    EXPECT_LT(help.find("\"bax\" sets the lock at random"), help.find("\"bax 1234\" is practice"));
}

// The example's steps and clicks are the game's: its turn check, given the
// example's combination and dials, clicks exactly where the help says.
TEST(Help, TheClicksExampleIsTheGames) {
    const std::string help = Flowing(kLinux);
    std::smatch found;
    ASSERT_TRUE(
        std::regex_search(help, found,
                          std::regex("the combination is (\\d) (\\d) (\\d) (\\d) and the dials show "
                                     "(\\d) (\\d) (\\d) (\\d): they stand (\\d), (\\d), (\\d) and (\\d) "
                                     "steps above their digits")));
    int combination[4], dials[4];
    for (int i = 0; i < 4; ++i) {
        combination[i] = std::stoi(found[1 + i]);
        dials[i] = std::stoi(found[5 + i]);
        EXPECT_EQ(std::stoi(found[9 + i]), (dials[i] - combination[i] + 10) % 10) << "dial " << i + 1;
    }
    const std::string rest = found.suffix();
    const std::regex turn("[Tt]urning dial (\\d) (up|down) to (\\d) (clicks|does not)");
    int clicks = 0, silent = 0;
    for (auto at = std::sregex_iterator(rest.begin(), rest.end(), turn); at != std::sregex_iterator(); ++at) {
        const int dial = std::stoi((*at)[1]), to = std::stoi((*at)[3]);
        const bool click = (*at)[4] == "clicks";
        SCOPED_TRACE(at->str());
        const int from = dials[dial - 1];
        EXPECT_EQ((to - from + 10) % 10, (*at)[2] == "up" ? 1 : 9) << "not one turn";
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

// The assists the help points to are settings the file takes, and do what
// it says they do.
TEST(Help, PointsToTheMarkAndTheClicksSign) {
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
