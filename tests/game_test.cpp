// SPDX-License-Identifier: GPL-2.0-or-later
// Whole runs of the game, the title with its progress brackets, and the
// opening of the lock.
#include <gtest/gtest.h>

#include "game/lock.h"
#include "pc98/clock.h"
#include "pc98/data.h"
#include "pc98/keyboard.h"
#include "pc98/random.h"
#include "pc98/screen.h"
#include "pc98/text.h"
#include "support/test_host.h"

#include <array>
#include <cmath>
#include <deque>
#include <map>

namespace {

using namespace pc98;

// With a command line each dial starts one above its digit, so 1234 shows 2345 and a single Down
// per dial solves it. The last Down, on the fourth dial, is the key that opens the lock.
const std::vector<std::string> kSolve1234 = {kKeyDown, kKeyRight, kKeyDown, kKeyRight,
                                             kKeyDown, kKeyRight, kKeyDown};

// The host is not used inside; taking it obliges the caller to have one alive during the run. The
// result is the run's exit status, while OutOfKeys passes through to the caller when the script
// runs dry.
int RunGame(TestHost&, std::vector<std::string> arguments) {
    return RunUntilEnd([&] { RunProgram(arguments); });
}

// Row 12 from column 31 to 49 in letters: '.' a blank, '[' and '(' the two
// halves of the left bracket, ']' and ')' of the right one, B b A a X x the
// halves of the title's letters.
std::string Row12() {
    // Both halves of a wide character carry the same code, so the cell's kind picks the letter:
    // 0x8261 gives B for a left half and b for the right. A character cut in two by a shifted
    // bracket therefore shows up in the string.
    static const std::map<std::uint16_t, std::string> halves = {
        {0x816D, "[("}, {0x816E, "])"}, {0x8261, "Bb"}, {0x8260, "Aa"}, {0x8277, "Xx"}};
    std::string row;
    for (int column = 31; column <= 49; ++column) {
        const Cell& cell = TheScreen().At(12, column);
        if (cell.kind == CellKind::Single) {
            row += cell.code == ' ' ? '.' : static_cast<char>(cell.code);
        } else {
            const auto found = halves.find(cell.code);
            // A wide character outside the table becomes '?', which makes the comparison fail
            // visibly instead of passing as a blank.
            row += found == halves.end() ? '?' : found->second[cell.kind == CellKind::Left ? 0 : 1];
        }
    }
    return row;
}

// True while any dot of the piece at x 330 to 365 is lit. Rows 124 and 139 are left out because
// they are black in the picture anyway. OpenShackle blackens these columns, so the answer turns
// false once the lock is open; it is also false before the picture is drawn.
bool PieceStillInTheBar() {
    for (int y = 125; y <= 138; ++y)
        for (int x = 330; x <= 365; ++x)
            if (TheScreen().Pixel(x, y) != 0) return true;
    return false;
}

bool TextWindowEmpty() {
    for (int row = 1; row <= kWindowRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            if (TheScreen().At(row, column).code != ' ') return false;
    return true;
}

TEST(Game, SolvingTheLockFromTheCommandLineEndsTheRunAfterTheLastKeyAndNotBefore) {
    {
        TestHost host;
        // One key short of the solution, the game must still be asking for a key, which the host
        // answers with OutOfKeys. This proves that the lock does not open early.
        host.script.assign(kSolve1234.begin(), kSolve1234.end() - 1);
        EXPECT_THROW(RunGame(host, {"1234"}), OutOfKeys);
    }
    TestHost host;
    host.script.assign(kSolve1234.begin(), kSolve1234.end());
    EXPECT_EQ(RunGame(host, {"1234"}), 0);
    EXPECT_TRUE(host.script.empty());
    EXPECT_TRUE(host.tones.empty()) << "a command line silences every click";
    // Back at DOS the graphics are gone but the dials' text is still there.
    EXPECT_FALSE(TheScreen().graphicsOn);
    EXPECT_EQ(TheScreen().At(15, 34).code, 0x8250);
    EXPECT_EQ(TheScreen().textColour, 7);
}

TEST(Game, TheMainSequenceRunsItsStepsInOrder) {
    TestHost host;
    host.clock = {21, 30, 15, 42};
    SetPaced(true);
    std::vector<std::string> phases;
    std::deque<std::string> solve;
    // Successive waits in the same phase collapse into one entry, so the list shows the order of
    // phases, and a return to an earlier phase would add an entry.
    auto note = [&](const std::string& phase) {
        if (phases.empty() || phases.back() != phase) phases.push_back(phase);
    };
    host.onWait = [&] {
        const Screen& screen = TheScreen();
        // Column 37 of row 14 holds the V of "Ver.1.00", which starts after five blanks from
        // column 32, so it marks the title screen.
        if (screen.At(14, 37).code == 'V') {
            EXPECT_EQ(screen.At(14, 37).colour, 7) << "the title is white";
            EXPECT_EQ(Selected, 0) << "no key is read before the dials turn";
            note("title");
        } else if (Selected != 0 && PieceStillInTheBar()) {
            EXPECT_EQ(screen.At(15, 34).colour, 0) << "the digits are black";
            EXPECT_TRUE(host.tones.size() >= 32u);
            note("play");
            // Keys come only once the dials can turn.
            if (!solve.empty()) {
                // One key is handed over per wait, and only while the piece is still in the bar.
                host.script.push_back(solve.front());
                solve.pop_front();
            }

        } else if (Selected != 0) {
            note("opened");
        }
    };
    // The combination comes from the clock's seed; solve it by turning each dial down.
    SeedRandom(ClockSeconds());
    // The same seed as the run's, drawn in the same order: for each dial first its combination
    // digit, then its starting digit. Dial i, counted from 0, uses draws[2 * i] and draws[2 * i +
    // 1]. The host's clock must be set before this.
    float draws[8];
    for (float& draw : draws) draw = std::floor(RandomNumber() * 10);
    for (int i = 0; i < 4; ++i) {
        float dial = draws[2 * i + 1];
        // Down wraps from 0 to 9: a dial at 2 with the digit 8 goes 1, 0, 9, 8 and needs four
        // keys.
        while (dial != draws[2 * i]) {
            solve.push_back(kKeyDown);
            dial = dial == 0 ? 9 : dial - 1;
        }
        solve.push_back(kKeyRight);
    }
    // The prediction above has moved the generator on; without this the run would start from where
    // those draws left it.
    SetRandomState(kRandomStart);
    EXPECT_EQ(RunGame(host, {}), 0);
    EXPECT_EQ(phases, (std::vector<std::string>{"title", "play", "opened"}));
    EXPECT_EQ(Combination[1], draws[0]);
    // The run ends with the lock open, so the fourth dial shows its combination digit, draws[6],
    // and no longer its starting digit, draws[7].
    EXPECT_EQ(Dial[4], draws[6]);
    EXPECT_GE(host.tones.size(), 32u + 4u) << "eight title clicks, then the opening's";
}

TEST(Game, TheSameClockDrawsTheSameLockAndAnotherClockAnother) {
    auto lockAt = [](TimeOfDay time) {
        TestHost host;
        host.clock = time;
        // No keys are scripted, so the short patience ends the run with OutOfKeys, and the drawn
        // lock is then read from the game's globals.
        host.patience = 0.5;
        EXPECT_THROW(RunGame(host, {}), OutOfKeys);
        return std::array<float, 8>{Combination[1], Combination[2], Combination[3], Combination[4],
                                    Dial[1],        Dial[2],        Dial[3],        Dial[4]};
    };
    EXPECT_EQ(lockAt({8, 0, 0, 0}), lockAt({8, 0, 0, 0}));
    int different = 0;
    for (int minute = 1; minute < 6; ++minute) different += lockAt({8, minute, 0, 0}) != lockAt({8, 0, 0, 0});
    // Five other minutes are tried, and one chance match among them is allowed.
    EXPECT_GE(different, 4);
}

TEST(ShowTitle, TheBracketsCloseInOneStepAndOneClickPer500Values) {
    TestHost host;
    SetPaced(true);
    RestoreData(LockPicture);
    std::vector<std::string> rows;
    std::vector<std::size_t> clicks;
    std::vector<std::string> others;
    host.onWait = [&] {
        const std::string row = Row12();
        if (rows.empty() || rows.back() != row) {
            rows.push_back(row);
            // A click is four tones, and rounding up counts one as soon as its first tone has
            // sounded: 0 tones give 0, 1 to 4 give 1, and 5 give 2.
            clicks.push_back((host.tones.size() + 3) / 4);  // clicks begun
            std::string lines;
            for (int row : {14, 15})
                for (int column = 32; column < 50; ++column)
                    lines += static_cast<char>(TheScreen().At(row, column).code);
            others.push_back(lines);
        }
    };
    ShowTitle();
    // Lets the tones still waiting in the beeper sound, so that all eight clicks of four tones are
    // counted below.
    host.Wait(host.now + 1);
    // The first step comes before any wait, so the title's own row is never
    // seen alone; the second step puts the brackets back where it had them.
    const std::vector<std::string> expected = {
        ".[(...Bb.Aa.Xx...])", "..[(..Bb.Aa.Xx..]).", "...[(.Bb.Aa.Xx.])..",
        "....[(Bb.Aa.Xx])...", ".....[(..Aa..])....", "......[(.Aa.]).....",
        ".......[(Aa])......", "........[(]).......", "...................",
    };
    EXPECT_EQ(rows, expected);
    // The last row is the blank one left after the title, so it is not checked. When position n,
    // counted from 0, is first seen, n clicks have begun: its own has not sounded yet.
    for (std::size_t step = 0; step + 1 < rows.size() && step < clicks.size(); ++step) {
        EXPECT_EQ(clicks[step], step) << "one click for each step, the first before any value";
        EXPECT_EQ(others[step], "     Ver.1.00     QUIMBEL & ZEPH-lab");
    }
    EXPECT_EQ(host.tones.size(), 32u);
    EXPECT_TRUE(TextWindowEmpty()) << "no text is left when the picture is drawn";
    EXPECT_EQ(TheScreen().row, 1);
    EXPECT_EQ(TheScreen().column, 1);
}

TEST(ShowTitle, IsSilentWithTheSoundOffAndDrawsThePictureInItsPlace) {
    TestHost host;
    SoundSwitch = "off";
    RestoreData(LockPicture);
    ShowTitle();
    host.Wait(1);
    EXPECT_TRUE(host.tones.empty());
    // The picture's 202 x 153 pixels from (218, 112), white dots and black only.
    int white = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int colour = TheScreen().Pixel(x, y);
            // The bounds are inclusive: 218 + 202 - 1 = 419 and 112 + 153 - 1 = 264.
            const bool inside = x >= 218 && x <= 419 && y >= 112 && y <= 264;
            if (!inside) {
                ASSERT_EQ(colour, 0) << x << "," << y;
            }
            ASSERT_TRUE(colour == 0 || colour == 7);
            white += colour == 7;
        }
    }
    // A wholly black screen would pass the loop above, so a fair number of white dots is required
    // too.
    EXPECT_GT(white, 2000);
    EXPECT_EQ(TheScreen().Pixel(218 + 29, 112), 7) << "the one dot the table's first row starts with";
}

TEST(ShowTitle, RunningOutOfDataEndsTheRunWithTheMachinesReport) {
    // A step comes before the value of its index is read: a table of 500
    // values runs out only after the second step.
    const struct {
        // Steps come before values 0, 500 and 1000, counting from 0. With 499 values the read of
        // value 499 fails before the second step; with 1000 the third step has already come when
        // value 1000 is missing.
        int values;
        std::string row12;
    } cases[] = {
        {2, ".[(...Bb.Aa.Xx...])"},
        {499, ".[(...Bb.Aa.Xx...])"},
        {500, "..[(..Bb.Aa.Xx..])."},
        {1000, "...[(.Bb.Aa.Xx.]).."},
    };
    for (const auto& c : cases) {
        TestHost host;
        std::string table;
        for (int i = 0; i < c.values; ++i) table += std::to_string(150 + i) + " DATA 1\n";
        RestoreData(table);
        testing::internal::CaptureStderr();
        EXPECT_NE(RunUntilEnd([] { ShowTitle(); }), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "DATAが足りません(ERR=4)\n");
        EXPECT_EQ(Row12(), c.row12) << c.values << " values";
    }
}

// Two copies of the graphics screen, one byte a pixel, row after row. The coordinates must lie on
// the screen, as nothing checks them.
struct Opened {
    std::vector<std::uint8_t> before, after;
    int at(const std::vector<std::uint8_t>& screen, int x, int y) const {
        return screen[static_cast<std::size_t>(y) * kWidth + x];
    }
};

Opened OpenTheLock(TestHost& host) {
    // The title plays silently and the sound comes back before OpenShackle, so the tones counted
    // afterwards belong to the opening alone.
    SoundSwitch = "off";
    RestoreData(LockPicture);
    ShowTitle();
    SoundSwitch.clear();
    Opened opened;
    opened.before.assign(TheScreen().pixels.begin(), TheScreen().pixels.end());
    OpenShackle();
    opened.after.assign(TheScreen().pixels.begin(), TheScreen().pixels.end());
    // The click is only queued when OpenShackle returns; this wait lets it sound.
    host.Wait(host.now + 1);
    return opened;
}

TEST(OpenShackle, CutsThePieceAndPushesTwoCopiesOutToTheLeft) {
    TestHost host;
    const Opened o = OpenTheLock(host);
    // The piece is 36 columns wide, and its copies land at 160 to 195 and 190 to 225. They combine
    // by exclusive or, so in the six shared columns both show: at x = 192 the result is piece
    // column 2 ^ column 32. From 218 on, the second copy falls on the picture's left edge and
    // mixes with its dots in the same way.
    auto piece = [&](int column, int y) { return o.at(o.before, 330 + column, y); };
    for (int y = 124; y <= 139; ++y) {
        for (int x = 150; x < kWidth; ++x) {
            int expected = o.at(o.before, x, y);
            if ((x >= 330 && x <= 365) || (x >= 402 && x <= 425))
                expected = 0;
            else if (x >= 160 && x <= 189)
                expected = piece(x - 160, y);
            else if (x >= 190 && x <= 195)
                expected = piece(x - 190, y) ^ piece(x - 160, y);
            else if (x >= 196 && x <= 217)
                expected = piece(x - 190, y);
            else if (x >= 218 && x <= 225)
                expected = piece(x - 190, y) ^ o.at(o.before, x, y);
            ASSERT_EQ(o.at(o.after, x, y), expected) << x << "," << y;
        }
    }
    // Nothing outside those rows changes.
    for (int y = 0; y < kHeight; ++y) {
        if (y >= 124 && y <= 139) continue;
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(o.at(o.after, x, y), o.at(o.before, x, y)) << x << "," << y;
    }
    EXPECT_EQ(host.tones.size(), 4u) << "the final click";
}

TEST(OpenShackle, ThePiecesBlackEdgesAndTheSilentVariant) {
    TestHost host;
    SoundSwitch = "off";
    RestoreData(LockPicture);
    ShowTitle();
    for (int x = 330; x <= 365; ++x) {
        EXPECT_EQ(TheScreen().Pixel(x, 124), 0);
        EXPECT_EQ(TheScreen().Pixel(x, 139), 0);
    }
    OpenShackle();
    host.Wait(host.now + 1);
    EXPECT_TRUE(host.tones.empty());
}

TEST(OpenShackle, ThePauseShowsTheOpenedLockForAboutASecondAndThenTheClickStarts) {
    TestHost host;
    SoundSwitch = "off";
    RestoreData(LockPicture);
    ShowTitle();
    SoundSwitch.clear();
    // Pacing starts only after the title, since the opening's pause is all that is timed here.
    SetPaced(true);
    const double start = host.now;
    OpenShackle();
    EXPECT_NEAR(host.now - start, 1.0, 0.02);
    // Started after the pause, the click has not sounded yet: the end of the
    // run cuts it off.
    EXPECT_TRUE(host.tones.empty());
    // The four tones of the final click are still in the queue.
    EXPECT_EQ(TheBeeper().Waiting(), 4);
}

}  // namespace
