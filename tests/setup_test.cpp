// SPDX-License-Identifier: GPL-2.0-or-later
// Setting the lock: from the command line, or at random.
#include <gtest/gtest.h>

#include "game/lock.h"
#include "pc98/random.h"
#include "pc98/text.h"
#include "support/test_host.h"

#include <array>
#include <cmath>
#include <cstdint>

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
        {{std::string("\xff\xfe\x00"
                      "9",
                      4)},
         {0, 0, 0, 9},
         {1, 1, 1, 0}},  // not UTF-8, a NUL byte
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
    const std::vector<std::string> arguments = {"  abc{`", "xyz "};  // { and ` stand beside z and a
    pc98::SetCommandLine(arguments);
    EXPECT_EQ(CommandTail(), "ABC{` XYZ ");
}

TEST(SetUpLock, NoCommandLineOrBlanksOnlyDrawsEightNumbersInOrder) {
    const std::vector<std::vector<std::string>> lines = {{}, {"   "}, {" ", " "}};
    for (const auto& line : lines) {
        TestHost host;
        pc98::SetCommandLine(line);
        // From noon the generator goes 9236419, 8625018, 1520725, 6657476,
        // 978295, 4551262, 3817385, 181192: tenths of 2^24 that are 5, 5, 0,
        // 3, 0, 2, 2, 0, drawn combination 1, dial 1, combination 2, ...
        SeedRandom(43200.0);
        SetUpLock();
        EXPECT_EQ(CombinationNow(), (Digits{5, 0, 0, 2}));
        EXPECT_EQ(DialsNow(), (Digits{5, 3, 2, 0}));
        EXPECT_EQ(pc98::RandomState(), 181192u) << "eight draws, no more";
        EXPECT_EQ(SoundSwitch, "");
    }
}

// The state before `state`: the generator's step x -> 16598013 x + 12820163
// (mod 2^24) taken back. 16598013 is odd, so it has an inverse, which each
// Newton step x -> x (2 - a x) doubles the correct low bits of.
std::uint32_t StateBefore(std::uint32_t state) {
    std::uint32_t inverse = 16598013;
    for (int i = 0; i < 4; ++i) inverse *= 2 - 16598013u * inverse;
    return ((state - 12820163u) * inverse) & 0xFFFFFF;
}

TEST(SetUpLock, ARandomDigitIsTheDrawTimesTenInSinglePrecisionRoundedDown) {
    struct Case {
        std::uint32_t state;  // the draw is state / 2^24
        float digit;
    } cases[] = {
        {0, 0},        {1677721, 0},   // 0.99999964: just under 1
        {1677722, 1},  {10066329, 5},  // 5.99999964 stays under 6 in single precision
        {11744051, 7},                 // 6.99999988 is 7 in single precision
        {15099494, 9},                 // 8.99999976 is 9 in single precision
        {16777215, 9},                 // the largest draw, 9.9999994, is never 10
    };
    for (const Case& c : cases) {
        TestHost host;
        pc98::SetCommandLine({});
        pc98::SetRandomState(StateBefore(c.state));
        SetUpLock();
        EXPECT_EQ(Combination[1], c.digit) << c.state;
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
