// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's clock, random numbers, keyboard queue, DATA reader, text
// conversions and the end of the run.
#include <gtest/gtest.h>

#include "pc98/clock.h"
#include "pc98/data.h"
#include "pc98/end.h"
#include "pc98/keyboard.h"
#include "pc98/machine.h"
#include "pc98/random.h"
#include "pc98/screen.h"
#include "pc98/text.h"
#include "pc98/tones.h"
#include "support/fake_front_end.h"
#include "support/test_host.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace {

TEST(Random, StartsFromTheMachinesStateBeforeAnySeeding) {
    TestHost host;
    EXPECT_EQ(pc98::RandomState(), 327680u);
    // (327680 * 16598013 + 12820163) mod 2^24, worked out by hand.
    EXPECT_EQ(RandomNumber(), 11837123.0f / 16777216.0f);
}

TEST(Random, SeedFoldsTheDoublesHighBitsAndKeepsTheLowByte) {
    TestHost host;
    // 43200.0 is 0x40E5180000000000: 0x40E5 ^ 0x1800 = 0x58E5 into bits 8-23.
    SeedRandom(43200.0);
    EXPECT_EQ(pc98::RandomState(), 0x58E500u);
    const std::uint32_t draws[] = {9236419, 8625018, 1520725};
    for (std::uint32_t state : draws) EXPECT_EQ(RandomNumber(), static_cast<float>(state) / 16777216.0f);

    const struct {
        double seed;
        std::uint32_t state;
    } cases[] = {
        {-1.5, 0xBFF8AB},      // 0xBFF8000000000000
        {3723.45f, 0x564BAB},  // 1:02:03.45, 0x40AD16E660000000: 0x40AD ^ 0x16E6, bits set in both
    };
    for (const auto& c : cases) {
        pc98::SetRandomState(0x1234AB);
        SeedRandom(c.seed);
        EXPECT_EQ(pc98::RandomState(), c.state) << c.seed;
    }
}

TEST(Random, StaysInTheUnitInterval) {
    TestHost host;
    SeedRandom(86399.99);
    for (int i = 0; i < 100000; ++i) {
        const float r = RandomNumber();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

TEST(Clock, SecondsSinceMidnightWithHundredths) {
    TestHost host;
    struct Case {
        pc98::TimeOfDay time;
        float seconds;
    } cases[] = {
        {{0, 0, 0, 0}, 0.0f},
        {{12, 0, 0, 0}, 43200.0f},
        {{1, 2, 3, 45}, 372345.0f / 100.0f},
        {{23, 59, 59, 99}, 8639999.0f / 100.0f},
    };
    for (const Case& c : cases) {
        host.clock = c.time;
        EXPECT_EQ(ClockSeconds(), c.seconds);
    }
}

TEST(Clock, PacedStepsTakeTheirTimeAndUnpacedOnesNone) {
    TestHost host;
    for (int i = 0; i < 1000; ++i) EmptyLoopPass();
    EXPECT_EQ(host.now, 0.0);

    pc98::SetPaced(true);
    for (int i = 0; i < 1000; ++i) EmptyLoopPass();
    EXPECT_NEAR(host.now, 1.0, 0.01);
    EXPECT_GT(host.waits, 10);   // the host had the screen and the keys meanwhile
    EXPECT_LE(host.waits, 250);  // but in slices of 4 ms or more, not a wake-up every step
}

TEST(Keyboard, KeysComeOutInOrderAndNoneIsLost) {
    TestHost host;
    for (int i = 0; i < 5000; ++i) pc98::PushKey(i % 2 ? pc98::kKeyUp : std::string("a"));
    pc98::PushKey("");  // no key at all
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(ReadKey(), i % 2 ? pc98::kKeyUp : std::string("a"));
    EXPECT_EQ(ReadKey(), "");
}

TEST(Keyboard, AnEmptyPollLetsTheHostLookForAFrame) {
    TestHost host;
    host.script = {"x"};
    EXPECT_EQ(ReadKey(), "x");  // arrived while the host had the thread
    EXPECT_EQ(ReadKey(), "");
    EXPECT_NEAR(host.now, 2.0 / 60.0, 1e-9);
}

TEST(Data, ReadsSigned32BitValuesExactlyInTableOrder) {
    TestHost host;
    const char table[] =
        "150 DATA  10027210 , 67108864 , 8389249 , 0 , 0 ,-1543372800\n"
        "\n"
        "151 DATA -2147483648 , 2147483647 , 16777217 ,-16777217 , 1355952162\n"
        "152 DATA 7 , +8\r\n"
        "153 DATA 9";  // the last line's end is the table's
    pc98::RestoreData(table);
    const std::int32_t expected[] = {
        10027210,   67108864, 8389249,   0,          0, -1543372800, std::numeric_limits<std::int32_t>::min(),
        2147483647, 16777217, -16777217, 1355952162, 7, 8,           9};
    for (std::int32_t value : expected) EXPECT_EQ(ReadDataValue(), value);
    EXPECT_EQ(RunUntilEnd([] { ReadDataValue(); }), pc98::kErrorStatus);
}

TEST(Data, MalformedOrOutOfRangeValuesEndTheRun) {
    const char* tables[] = {
        "10 DATA 2147483648\n",
        "10 DATA -2147483649\n",
        "10 DATA 1 ,, 2\n",
        "10 DATA x\n",
        "10 PRINT 1\n",
        "10 DATA 1 2\n",
        "",
        "10 DATA 99999999999999999999\n",
    };
    for (const char* table : tables) {
        TestHost host;
        pc98::RestoreData(table);
        const auto readThree = [] {
            for (int i = 0; i < 3; ++i) ReadDataValue();
        };
        EXPECT_EQ(RunUntilEnd(readThree), pc98::kErrorStatus) << table;
    }
}

TEST(Data, ReadingTheWholeTableTakesAboutTwoSecondsWhenPaced) {
    TestHost host;
    std::string table;
    for (int line = 0; line < 664; ++line)
        table += std::to_string(150 + line) + " DATA  1 , 2 , 3 , 4 , 5 , 6\n";
    pc98::RestoreData(table);
    pc98::SetPaced(true);
    for (int i = 0; i < 3983; ++i) ReadDataValue();
    EXPECT_NEAR(host.now, 2.0, 0.01);
}

TEST(Text, NumberTextIsTheMachinesDecimalForm) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {0, " 0"},     {5, " 5"},         {9, " 9"},        {-1, "-1"}, {1234567, " 1234567"},
        {0.5f, " .5"}, {-2.25f, "-2.25"}, {1e7f, " 1E+07"},
    };
    for (const Case& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST(Text, FullWidthTextReplacesWhatHasAFullWidthForm) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {" 5", "\x81\x40\x82\x54"},
        {" 0", "\x81\x40\x82\x4f"},
        {"AZaz", "\x82\x60\x82\x79\x82\x81\x82\x9a"},
        {"\xb1", "\x83\x41"},               // half-width katakana a
        {"\x82\x60x", "\x82\x60\x82\x98"},  // a full-width character stays as it is
        {std::string("\x01\x80\xff", 3), std::string("\x01\x80\xff", 3)},  // no full-width form
        {"\x81", "\x81"},                                                  // a lead byte alone
        {"\x82\x60", "\x82\x60"},                                          // a pair that ends the text
        {"\x81"
         "5",
         "\x81\x82\x54"},  // a lead byte before no second byte is alone
    };
    for (const Case& c : cases) EXPECT_EQ(FullWidthText(c.in), c.out) << c.in;
}

TEST(Text, ParseNumberReadsTheNumberAtTheStart) {
    struct Case {
        std::string_view text;
        float value;
    } cases[] = {
        {"", 0},
        {"7", 7},
        {"0", 0},
        {"A", 0},
        {" ", 0},
        {"-", 0},
        {".", 0},
        {"-123", -123},
        {"12x", 12},
        {"  42", 42},
        {"1.5", 1.5f},
        {"2E3", 2000},
        {"\x82\x4f", 0},
        {"05", 5},
        {"+5", 5},
        {"0x10", 0},
        {"1x5", 1},
        // The exponent: E or D, either case, with or without its sign; a sign alone is none.
        {"1e3", 1000},
        {"1D3", 1000},
        {"1d3", 1000},
        {"1E+2", 100},
        {"1E-2", 0.01f},
        {"1E+", 1},
        {"1E", 1},
        {"340282346638528859811704183484516925440", 3.4028234663852886e38f},  // the largest single
        // A text cut from a longer one ends its number, though digits follow it in memory.
        {std::string_view("12", 1), 1},
        {std::string_view("1.55", 3), 1.5f},
        {std::string_view("1E23", 3), 100},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

TEST(Text, SubstringCountsBytesFromOne) {
    EXPECT_EQ(Substring("1234", 1, 1), "1");
    EXPECT_EQ(Substring("1234", 4, 1), "4");
    EXPECT_EQ(Substring("1234", 5, 1), "");
    EXPECT_EQ(Substring("\x82\x4f", 2, 1), "\x4f");
    EXPECT_EQ(Substring("1234", 2, 0), "");
    TestHost host;
    EXPECT_EQ(RunUntilEnd([] { Substring("12", 0, 1); }), pc98::kErrorStatus);
}

TEST(Text, ToIntegerRoundsToNearestTiesToEven) {
    struct Case {
        float value;
        std::int32_t integer;
    } cases[] = {
        {0.5f, 0},   {1.5f, 2},  {2.5f, 2}, {-0.5f, 0},
        {-1.5f, -2}, {2.49f, 2}, {44, 44},  {-2147483648.0f, std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(ToInteger(c.value), c.integer) << c.value;
}

TEST(Machine, ResetPutsItBackAsAtPowerOn) {
    TestHost host;
    // A run that got somewhere: a screen shown, a key typed ahead, a tone in
    // the background, the generator seeded and the DATA half read.
    DrawBox(0, 0, 10, 10, 7);
    host.Wait(host.now);
    const std::uint64_t shown = pc98::TheScreen().version;
    pc98::PushKey("x");
    PlayTones("mb c");
    SeedRandom(43200.0);
    pc98::RestoreData("10 DATA 1 , 2\n");
    ReadDataValue();

    pc98::ResetMachine();
    // The count of screens goes on, so a host never takes the blank one for
    // a screen it has already shown.
    EXPECT_GT(pc98::TheScreen().version, shown);
    EXPECT_EQ(pc98::TheScreen().Pixel(5, 5), 0);
    EXPECT_EQ(ReadKey(), "");
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
    EXPECT_EQ(pc98::RandomState(), pc98::kRandomStart);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunUntilEnd([] { ReadDataValue(); }), pc98::kErrorStatus) << "no DATA until one is restored";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "DATAが足りません(ERR=4)\n");
}

TEST(EndOfRun, SilencesDarkensAndLeavesTheText) {
    TestHost host;
    MoveCursor(3, 5);
    WriteText("BYE");
    DrawBox(0, 0, 10, 10, 7);
    PlayTones("mbl4c");
    EXPECT_EQ(RunUntilEnd([] { EndProgram(); }), 0);
    const pc98::Screen& screen = pc98::TheScreen();
    EXPECT_EQ(screen.Pixel(5, 5), 0);
    EXPECT_FALSE(screen.graphicsOn);
    EXPECT_TRUE(screen.functionKeyLine);
    EXPECT_EQ(screen.At(3, 5).code, 'B');
    EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
}

TEST(EndOfRun, TheHostSeesTheGamesLastScreenBeforeItGoesDark) {
    TestHost host;
    DrawBox(0, 0, 10, 10, 7);
    PlayTones("mbl4c");
    int endings = 0;
    host.onEnding = [&] {
        ++endings;
        EXPECT_EQ(pc98::TheScreen().Pixel(5, 5), 7);
        EXPECT_TRUE(pc98::TheScreen().graphicsOn);
        EXPECT_GT(pc98::TheBeeper().Waiting(), 0) << "the tone was stopped before the host looked";
    };
    EXPECT_EQ(RunUntilEnd([] { EndProgram(); }), 0);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(pc98::TheScreen().Pixel(5, 5), 0);

    // An error report is no end of the game: nothing to show once more.
    endings = 0;
    testing::internal::CaptureStderr();
    RunUntilEnd([] { pc98::Fail(pc98::Error::Overflow); });
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(endings, 0);
}

TEST(EndOfRun, ErrorReportsNameTheMachinesErrors) {
    const struct {
        pc98::Error error;
        const char* report;
    } cases[] = {
        {pc98::Error::SyntaxError, "文法が正しくありません(ERR=2)\n"},
        {pc98::Error::OutOfData, "DATAが足りません(ERR=4)\n"},
        {pc98::Error::IllegalFunctionCall, "関数の呼び出しが正しくありません(ERR=5)\n"},
        {pc98::Error::Overflow, "オーバーフローしました(ERR=6)\n"},
        {pc98::Error::OutOfMemory, "メモリが足りません(ERR=7)\n"},
    };
    for (const auto& c : cases) {
        TestHost host;
        testing::internal::CaptureStderr();
        const int status = RunUntilEnd([&] { pc98::Fail(c.error); });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report);
        EXPECT_EQ(status, 1) << "a failure's status, not 0 as on the machine";
        // The host is told the same line, for a player who sees no stderr.
        const std::string line(c.report, std::string_view(c.report).size() - 1);
        EXPECT_EQ(host.reports, std::vector<std::string>{line});

        // And through the host core, its front end.
        FakeFrontEnd front;
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunUntilEnd([&] { pc98::Fail(c.error); }), 1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(front.reports, std::vector<std::string>{line});
    }
}

}  // namespace
