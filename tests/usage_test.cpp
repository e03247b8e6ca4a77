// SPDX-License-Identifier: GPL-2.0-or-later
// The host's two command lines, and what `bax --help` and `bax --version` print.

#include "host/core/settings.h"
#include "host/core/usage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The help as Linux words it.
const bax::SystemWords kLinux{"bax", "the manual page, bax(6)"};

TEST(HostOptions, OnlyTheWholeCommandLineIsAnOption) {
    using bax::HostOption;
    struct Case {
        std::vector<std::string> arguments;
        HostOption option;
    };
    const Case cases[] = {
        {{"--help"}, HostOption::Help},
        {{"--version"}, HostOption::Version},
        // Everything else is a combination, as on the machine.
        {{}, HostOption::None},
        {{"1234"}, HostOption::None},
        {{"--h"}, HostOption::None},
        {{"-h"}, HostOption::None},
        {{"--HELP"}, HostOption::None},
        {{"--help "}, HostOption::None},
        {{" --help"}, HostOption::None},
        {{"--", "help"}, HostOption::None},
        {{"--help", "1"}, HostOption::None},
        {{"--version", "--help"}, HostOption::None},
        {{"--help", ""}, HostOption::None},
        {{"--versio"}, HostOption::None},
        {{"-v"}, HostOption::None},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& argument : c.arguments) line += "[" + argument + "]";
        EXPECT_EQ(bax::HostOptionOf(c.arguments), c.option) << line;
    }
}

TEST(HostOptions, TheHelpSaysTheKeysTheCommandLineTheSettingsAndTheFile) {
    const std::string help = bax::UsageText(kLinux, "/home/p/.config/bax/bax.conf");
    EXPECT_TRUE(help.starts_with("Usage: bax [COMBINATION]\n")) << help;
    // The keys as a table, each at the start of its line.
    for (const char* word :
         {"--version", "\n  Left, Right  ", "\n  Up, Down  ", "\n  Alt+Enter  ", "\n  F12  ", "bax 1234",
          "BAX_", "\nSettings file: /home/p/.config/bax/bax.conf\n"}) {
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    for (std::size_t start = 0; start < help.size();) {
        const std::size_t end = help.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the help does not end its last line";
        EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_NE(bax::UsageText(kLinux, "").find("Settings file: none"), std::string::npos);
    EXPECT_EQ(bax::VersionText(), "bax " BAX_TEST_VERSION "\n");
}

// Lines of the help from the one after `after` to the next blank line.
std::vector<std::string> LinesAfter(const std::string& help, const std::string& after) {
    std::vector<std::string> lines;
    const std::size_t at = help.find(after);
    if (at == std::string::npos) return lines;
    std::istringstream rest(help.substr(help.find('\n', at + 1) + 1));
    for (std::string line; std::getline(rest, line) && !line.empty();) lines.push_back(line);
    return lines;
}

bax::Settings ReadAsTheFile(const std::string& text, std::vector<std::string>& warnings) {
    return bax::ReadSettings([](const char*) -> const char* { return nullptr; },
                             bax::SettingsFile{"help", text}, warnings);
}

// The help's lines of settings, made from the table of settings, read back
// as the settings file reads them: each range is what the file takes, each
// default the one a run starts with, and the help's example is a good file.
TEST(HostOptions, TheHelpsSettingsReadBackAsTheFileReadsThem) {
    const std::string help = bax::UsageText(kLinux, "/home/p/.config/bax/bax.conf");
    std::vector<std::string> names;
    std::string defaults;
    for (const std::string& line : LinesAfter(help, "\nSettings, as")) {
        if (!line.starts_with("  ")) continue;  // the sentence's second line
        std::istringstream words(line);
        std::string name, range;
        words >> name >> range;
        SCOPED_TRACE(line);
        ASSERT_TRUE(line.ends_with(")"));
        names.push_back(name);
        const bax::SettingInfo& setting = bax::AllSettings()[names.size() - 1];
        if (setting.choice != nullptr) {
            // A choice of words (a language's code), each taken as it
            // stands; its default is the system's, no word of it.
            EXPECT_EQ(range, "code");
            for (const std::string& word : setting.choices()) {
                std::vector<std::string> warnings;
                std::string line = name;
                line.append(" = ").append(word).append("\n");
                EXPECT_EQ(ReadAsTheFile(line, warnings).*setting.choice, word);
                EXPECT_TRUE(warnings.empty()) << word;
            }
            std::vector<std::string> warnings;
            ReadAsTheFile(name + " = 1\n", warnings);
            EXPECT_EQ(warnings.size(), 1u);
            continue;
        }
        const std::size_t open = line.rfind('(');
        defaults += name + " = " + line.substr(open + 1, line.size() - open - 2) + "\n";
        const std::size_t between = range.find_first_of("-/");
        ASSERT_NE(between, std::string::npos);
        const int low = std::stoi(range.substr(0, between)), high = std::stoi(range.substr(between + 1));
        for (const auto& [value, taken] :
             {std::pair{low, true}, {high, true}, {low - 1, false}, {high + 1, false}}) {
            std::vector<std::string> warnings;
            ReadAsTheFile(name + " = " + std::to_string(value) + "\n", warnings);
            EXPECT_EQ(warnings.empty(), taken) << value;
        }
    }
    std::vector<std::string> table;
    for (const bax::SettingInfo& setting : bax::AllSettings()) table.push_back(setting.name);
    EXPECT_EQ(names, table);
    std::vector<std::string> warnings;
    bax::Settings expected;
    expected.scaleAsked = true;
    EXPECT_EQ(ReadAsTheFile(defaults, warnings), expected) << defaults;
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    std::string example;
    for (const std::string& line : LinesAfter(help, "\nSettings file: ")) example += line + "\n";
    expected.scale = 3;
    expected.showClick = true;
    EXPECT_EQ(ReadAsTheFile(example, warnings), expected) << example;
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
