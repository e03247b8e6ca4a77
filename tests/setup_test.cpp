// SPDX-License-Identifier: GPL-2.0-or-later
// Setting the lock: from the command line, or at random.
#include <gtest/gtest.h>

#include "game/lock.h"
#include "platform/random.h"
#include "platform/text.h"
#include "support/test_host.h"

#include <array>
#include <cmath>

namespace {

using Digits = std::array<float, 4>;

Digits CombinationNow() { return {Combination[1], Combination[2], Combination[3], Combination[4]}; }
Digits DialsNow() { return {Dial[1], Dial[2], Dial[3], Dial[4]}; }

struct CommandCase {
    std::vector<std::string> arguments;
    Digits combination;
    Digits dials;
};

TEST(SetUpLock, TheCommandLineIsTheCombination) {
    const CommandCase cases[] = {
        {{"1234"}, {1, 2, 3, 4}, {2, 3, 4, 5}},
        {{"9090"}, {9, 0, 9, 0}, {0, 1, 0, 1}},
        {{"12"}, {1, 2, 0, 0}, {2, 3, 1, 1}},
        {{"abcd"}, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {{"8765432"}, {8, 7, 6, 5}, {9, 8, 7, 6}},
        {{"1 2"}, {1, 0, 2, 0}, {2, 1, 3, 1}},
        {{"1", "2"}, {1, 0, 2, 0}, {2, 1, 3, 1}},  // the shell split it; the blank comes back
        {{"   5"}, {5, 0, 0, 0}, {6, 1, 1, 1}},
        {{"", "5"}, {5, 0, 0, 0}, {6, 1, 1, 1}},
        {{"\x82\x50\x82\x51"}, {0, 0, 0, 0}, {1, 1, 1, 1}},  // full-width 1 and 2
        {{"-123"}, {0, 1, 2, 3}, {1, 2, 3, 4}},
        {{"\t123"}, {0, 1, 2, 3}, {1, 2, 3, 4}},  // a tab is no blank
        {{"7 "}, {7, 0, 0, 0}, {8, 1, 1, 1}},     // a trailing blank stays
        {{std::string("\xff\xfe\x00" "9", 4)}, {0, 0, 0, 9}, {1, 1, 1, 0}},  // not UTF-8, a NUL byte
        {{"\xc3\x28\xa0\xa1"}, {0, 0, 0, 0}, {1, 1, 1, 1}},
        {{std::string(100000, '3')}, {3, 3, 3, 3}, {4, 4, 4, 4}},
    };
    for (const CommandCase& c : cases) {
        TestHost host;
        pc98::SetCommandLine(c.arguments);
        SetUpLock();
        EXPECT_EQ(CombinationNow(), c.combination) << c.arguments.front();
        EXPECT_EQ(DialsNow(), c.dials) << c.arguments.front();
        EXPECT_EQ(SoundSwitch, "off");
        EXPECT_EQ(pc98::RandomState(), pc98::kRandomStart) << "no random number is drawn";
    }
}

TEST(SetUpLock, CommandTailDropsLeadingBlanksAndMakesCapitals) {
    TestHost host;
    const std::vector<std::string> arguments = {"  abc", "xyz "};
    pc98::SetCommandLine(arguments);
    EXPECT_EQ(CommandTail(), "ABC XYZ ");
}

TEST(SetUpLock, NoCommandLineOrBlanksOnlyDrawsEightNumbersInOrder) {
    const std::vector<std::vector<std::string>> lines = {{}, {"   "}, {" ", " "}};
    for (const auto& line : lines) {
        TestHost host;
        pc98::SetCommandLine(line);
        SeedRandom(43200.0);
        // The same eight draws, taken straight from the generator.
        pc98::SetRandomState(0x58E500);
        float draws[8];
        for (float& draw : draws) draw = std::floor(RandomNumber() * 10);
        pc98::SetRandomState(0x58E500);

        SetUpLock();
        EXPECT_EQ(CombinationNow(), (Digits{draws[0], draws[2], draws[4], draws[6]}));
        EXPECT_EQ(DialsNow(), (Digits{draws[1], draws[3], draws[5], draws[7]}));
        EXPECT_EQ(SoundSwitch, "");
    }
}

TEST(SetUpLock, RandomDigitsAreWholeNumbersFromZeroToNine) {
    TestHost host;
    std::array<int, 10> seen{};
    for (int seed = 0; seed < 2000; ++seed) {
        SeedRandom(seed * 0.37);
        SetUpLock();
        for (int i = 1; i <= 4; ++i) {
            for (float digit : {Combination[i], Dial[i]}) {
                ASSERT_GE(digit, 0);
                ASSERT_LE(digit, 9);
                ASSERT_EQ(digit, std::floor(digit));
                ++seen[static_cast<int>(digit)];
            }
        }
    }
    for (int count : seen) EXPECT_GT(count, 0);
}

}  // namespace
