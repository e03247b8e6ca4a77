// SPDX-License-Identifier: GPL-2.0-or-later
// The dials: how they are shown, the click that hints, and the key loop.
#include <gtest/gtest.h>

#include "game/lock.h"
#include "pc98/keyboard.h"
#include "pc98/screen.h"
#include "support/test_host.h"

#include <array>
#include <string>

namespace {

using pc98::CellKind;

// The game's arrays count dials from 1, so the four values go to slots 1 to 4 and slot 0 is left
// as it was.
void SetDigits(float (&digits)[kDials + 1], std::array<float, 4> values) {
    for (int i = 1; i <= 4; ++i) digits[i] = values[static_cast<std::size_t>(i - 1)];
}

// The digit that row 15 shows for dial i, read back from the text layer.
int ShownDigit(int dial) {
    // ShowDials gives each dial four cells, a full-width blank and then the digit, starting at
    // column 4 * dial + 28. The left half of the digit is therefore two cells in: column 34 for
    // dial 1, 46 for dial 4.
    const pc98::Cell& cell = pc98::TheScreen().At(15, 4 * dial + 30);
    // Full-width digits run on from 0x824F, which is zero, so 0x8254 reads back as 5. A cell that
    // is not the left half of a wide character gives -1, which matches no digit.
    return cell.kind == CellKind::Left ? cell.code - 0x824F : -1;
}

std::array<int, 4> ShownDigits() { return {ShownDigit(1), ShownDigit(2), ShownDigit(3), ShownDigit(4)}; }

TEST(ShowDials, WritesAFullWidthBlankAndDigitPerDial) {
    TestHost host;
    SetDigits(Dial, {0, 5, 9, 3});
    // The colour is part of each cell and takes part in the comparison. The expected cells carry
    // 0, whereas the SelectedDigitCells test sets no colour and finds 7.
    SetTextColour(0);
    ShowDials();
    const pc98::Screen& screen = pc98::TheScreen();
    const std::uint16_t digits[] = {0x824F, 0x8254, 0x8258, 0x8252};
    for (int i = 1; i <= 4; ++i) {
        const int first = 4 * i + 28;
        const pc98::Cell expected[] = {
            {0x8140, 0, CellKind::Left},
            {0x8140, 0, CellKind::Right},
            {digits[i - 1], 0, CellKind::Left},
            {digits[i - 1], 0, CellKind::Right},
        };
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(screen.At(15, first + k), expected[k]) << "dial " << i << " cell " << k;
    }
    // The last dial fills columns 44 to 47, so the cursor is left just past it.
    EXPECT_EQ(screen.row, 15);
    EXPECT_EQ(screen.column, 48);
}

TEST(ShowDials, TouchesNothingOutsideItsSixteenCells) {
    TestHost host;
    // Fill the text window with a marker, then let the dials overwrite it.
    for (int row = 1; row <= 24; ++row) {
        MoveCursor(row, 1);
        WriteText(std::string(row == 24 ? 79 : 80, '#'));
    }
    // This has to be a copy: TheScreen() returns the live screen, which ShowDials is about to
    // change.
    const pc98::Screen before = pc98::TheScreen();
    SetDigits(Dial, {1, 2, 3, 4});
    ShowDials();
    const pc98::Screen& after = pc98::TheScreen();
    for (int row = 1; row <= pc98::kRows; ++row) {
        for (int column = 1; column <= pc98::kColumns; ++column) {
            // Four dials of four cells each, from column 32 to column 47.
            if (row == 15 && column >= 32 && column <= 47) continue;
            ASSERT_EQ(after.At(row, column), before.At(row, column)) << row << "," << column;
        }
    }
    EXPECT_EQ(ShownDigits(), (std::array<int, 4>{1, 2, 3, 4}));
}

TEST(SelectedDigitCells, AreTheCellsShowDialsWroteTheSelectedDigitIn) {
    TestHost host;
    SetDigits(Dial, {7, 0, 9, 3});
    ShowDials();
    Selected = 0;
    EXPECT_FALSE(SelectedDigitCells()) << "no dial is selected before the dial loop";
    const std::uint16_t digits[] = {0x8256, 0x824F, 0x8258, 0x8252};
    for (int dial = 1; dial <= 4; ++dial) {
        // Selected is a float that counts dials from 1; 0 stands for no selection.
        Selected = static_cast<float>(dial);
        const auto cells = SelectedDigitCells();
        ASSERT_TRUE(cells) << "dial " << dial;
        ASSERT_EQ(cells->columns, 2);
        const pc98::Screen& screen = pc98::TheScreen();
        EXPECT_EQ(screen.At(cells->row, cells->column), (pc98::Cell{digits[dial - 1], 7, CellKind::Left}))
            << "dial " << dial;
        EXPECT_EQ(screen.At(cells->row, cells->column + 1),
                  (pc98::Cell{digits[dial - 1], 7, CellKind::Right}))
            << "dial " << dial;
    }
}

struct TurnCase {
    std::array<float, 4> dials;  // after the turn
    float turned;
    bool click;
};

// Two dials are in step when both are the same distance from their own digits of the combination,
// counted modulo 10. With 3 7 1 5, dials 4 8 0 0 are off by 1, 1, 9 and 5, so turning dial 1
// clicks because of dial 2. Dials 4 7 0 0 are off by 1, 0, 9 and 5, and nothing matches.
TEST(CheckTurn, ClicksWhenTheTurnedDialFallsInStepWithAnother) {
    const TurnCase cases[] =
        {
            {{4, 8, 0, 0}, 1, true},  {{4, 7, 0, 0}, 1, false}, {{3, 7, 9, 9}, 1, true},
            {{3, 2, 9, 9}, 1, false}, {{2, 6, 0, 4}, 3, true},  {{3, 7, 1, 5}, 4, true},
            {{3, 7, 2, 5}, 3, false},  // out of line again with the other three
            {{3, 8, 1, 6}, 2, true},   // in step with dial 4, not with the two that are right
        };
    for (const TurnCase& c : cases) {
        TestHost host;
        SetDigits(Combination, {3, 7, 1, 5});
        SetDigits(Dial, c.dials);
        Selected = c.turned;
        CheckTurn();
        host.Wait(1);
        // One click is recorded as four tone parts, two for each of its two notes, so 4 means
        // exactly one click even when the turned dial matches several others.
        EXPECT_EQ(host.tones.size(), c.click ? 4u : 0u)
            << c.dials[0] << c.dials[1] << c.dials[2] << c.dials[3];
        // The dials are redrawn whether or not the turn clicks.
        EXPECT_EQ(ShownDigits()[0], static_cast<int>(c.dials[0]));
    }
}

// With combination 9 0 0 0 and dials 4 5 1 8, dial 1 is off by 4 - 9 = -5, which wraps to 5, and
// dial 2 is off by 5 - 0 = 5. They match only if the difference is taken modulo 10, and the match
// must be found from either side, hence the same dials with 1 and then 2 turned.
TEST(CheckTurn, CountsOffsetsAcrossTheWrapAndNeverAgainstItself) {
    struct Case {
        std::array<float, 4> combination, dials;
        float turned;
        bool click;
    } cases[] = {
        {{9, 0, 0, 0}, {4, 5, 1, 8}, 1, true},  // both offsets of dial 2 from dial 1 are 1
        {{9, 0, 0, 0}, {4, 5, 1, 8}, 2, true},  {{9, 0, 0, 0}, {4, 6, 1, 8}, 1, false},
        {{0, 0, 0, 0}, {5, 1, 2, 3}, 1, false},  // only the turned dial could match itself
        {{9, 9, 0, 0}, {4, 4, 1, 8}, 1, true},   // two dials with the same digit, level: both offsets 0
    };
    for (const auto& c : cases) {
        TestHost host;
        SetDigits(Combination, c.combination);
        SetDigits(Dial, c.dials);
        Selected = c.turned;
        CheckTurn();
        host.Wait(1);
        EXPECT_EQ(!host.tones.empty(), c.click);
    }
}

TEST(CheckTurn, IsSilentWhenTheSoundIsOffButStillRedraws) {
    TestHost host;
    SoundSwitch = "off";
    SetDigits(Combination, {3, 7, 1, 5});
    // All four dials are in step here, so this turn would click with the sound on; the silence
    // comes from the switch alone.
    SetDigits(Dial, {3, 7, 1, 5});
    Selected = 4;
    CheckTurn();
    host.Wait(1);
    EXPECT_TRUE(host.tones.empty());
    EXPECT_EQ(ShownDigits(), (std::array<int, 4>{3, 7, 1, 5}));
}

TEST(CheckTurn, TheClickIsTwoShortLowNotes) {
    TestHost host;
    Click();
    host.Wait(1);
    const std::vector<pc98::TonePart> expected = {{69, 13}, {0, 4}, {69, 13}, {0, 4}};
    EXPECT_EQ(host.tones, expected);
}

// Runs the key loop on `keys` and says whether it returned.
bool TurnWith(TestHost& host, std::vector<std::string> keys) {
    // TurnDials returns only once the dials show the combination. Otherwise it goes on asking for
    // keys until the host throws OutOfKeys, and that exception is what turns an unsolved run into
    // false.
    host.script.assign(keys.begin(), keys.end());
    host.patience = 0.2;
    try {
        TurnDials();
        return true;
    } catch (const OutOfKeys&) {
        return false;
    }
}

TEST(TurnDials, UpAndDownWrapLeftAndRightStopAtTheEnds) {
    using namespace pc98;
    // Each case starts from 9 0 0 9 with dial 1 selected. In the sixth, Right selects dial 2, Down
    // wraps it from 0 to 9, two Ups bring it through 0 to 1, and Left and Down then take dial 1
    // from 9 to 8.
    struct Case {
        std::vector<std::string> keys;
        std::array<float, 4> dials;
        float selected;
    } cases[] = {
        {{kKeyUp}, {0, 0, 0, 9}, 1},
        {{kKeyDown}, {8, 0, 0, 9}, 1},
        {{kKeyDown, kKeyUp, kKeyUp}, {0, 0, 0, 9}, 1},
        {{kKeyLeft, kKeyUp}, {0, 0, 0, 9}, 1},
        {{kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyDown}, {9, 0, 0, 8}, 4},
        {{kKeyRight, kKeyDown, kKeyUp, kKeyUp, kKeyLeft, kKeyDown}, {8, 1, 0, 9}, 1},
        {{kKeyRight, kKeyRight, kKeyRight, kKeyUp}, {9, 0, 0, 0}, 4},
    };
    for (const auto& c : cases) {
        TestHost host;
        SetDigits(Combination, {5, 5, 5, 5});
        SetDigits(Dial, {9, 0, 0, 9});
        // No case reaches 5 5 5 5, so the loop has to run out of keys.
        EXPECT_FALSE(TurnWith(host, c.keys));
        EXPECT_EQ((std::array<float, 4>{Dial[1], Dial[2], Dial[3], Dial[4]}), c.dials);
        EXPECT_EQ(Selected, c.selected);
    }
}

TEST(TurnDials, KeysThatAreNoPlainCursorKeyTurnNothing) {
    TestHost host;
    SetDigits(Combination, {5, 5, 5, 5});
    SetDigits(Dial, {1, 2, 3, 4});
    ShowDials();
    // Taken after the first drawing, so that only a redraw made by the key loop can change it.
    const std::uint64_t version = pc98::TheScreen().version;
    // Strings holding a zero byte are built with an explicit length, since a plain literal would
    // end at that byte. The list also tries near misses: bare letters, a lone zero, a doubled code
    // and a different lead byte.
    const std::vector<std::string> keys = {
        "8",
        "2",
        "4",
        "6",
        "\r",
        "\x1b",
        "\x08",
        "\t",
        std::string("\0;", 2),
        std::string("\0D", 2),
        std::string("\0G", 2),
        std::string("\0O", 2),
        "H",
        "P",
        "K",
        "M",
        std::string(1, '\0'),
        std::string("\0H\0H", 4),
        std::string("\x01H", 2),
        "\x03",
    };
    EXPECT_FALSE(TurnWith(host, keys));
    EXPECT_EQ((std::array<float, 4>{Dial[1], Dial[2], Dial[3], Dial[4]}), (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(Selected, 1);
    EXPECT_EQ(pc98::TheScreen().version, version) << "nothing was redrawn";
    EXPECT_TRUE(host.tones.empty());
}

TEST(TurnDials, MovingTheSelectionNeitherRedrawsNorClicks) {
    TestHost host;
    SetDigits(Combination, {1, 1, 1, 1});
    SetDigits(Dial, {2, 2, 2, 2});  // every dial in step: any turn check would click
    // The dials have not been drawn yet, so an equal version afterwards also shows that entering
    // TurnDials draws nothing.
    const std::uint64_t version = pc98::TheScreen().version;
    EXPECT_FALSE(TurnWith(host, {pc98::kKeyRight, pc98::kKeyRight, pc98::kKeyLeft}));
    EXPECT_EQ(pc98::TheScreen().version, version);
    EXPECT_TRUE(host.tones.empty());
    EXPECT_EQ(Selected, 2);
}

TEST(TurnDials, ReturnsAfterOnePassWhenTheDialsAlreadyShowTheCombination) {
    TestHost host;
    SetDigits(Combination, {4, 3, 2, 1});
    SetDigits(Dial, {4, 3, 2, 1});
    // TurnDials starts by selecting dial 1 whatever was selected before, so this 3 must not
    // survive the call.
    Selected = 3;
    EXPECT_TRUE(TurnWith(host, {}));
    EXPECT_EQ(Selected, 1);

    // A turn read on that very pass keeps the game going.
    TestHost again;
    SetDigits(Combination, {4, 3, 2, 1});
    SetDigits(Dial, {4, 3, 2, 1});
    // The key is already waiting when the loop starts. It turns dial 1 from 4 to 5 before the
    // combination is compared, so the first call does not return. The dials keep their state
    // between calls, and the Down of the second call brings the 5 back to 4.
    pc98::PushKey(pc98::kKeyUp);
    EXPECT_FALSE(TurnWith(again, {}));
    EXPECT_TRUE(TurnWith(again, {pc98::kKeyDown}));
}

TEST(TurnDials, TheCompletingTurnIsCheckedAndShownBeforeTheReturn) {
    // The last dial needs 1, and is brought there from either side: 2 with Down, 0 with Up. Three
    // Rights select it first.
    const struct {
        float last;
        std::string key;
    } cases[] = {{2, pc98::kKeyDown}, {0, pc98::kKeyUp}};
    for (const auto& c : cases) {
        TestHost host;
        SetDigits(Combination, {4, 3, 2, 1});
        SetDigits(Dial, {4, 3, 2, c.last});
        EXPECT_TRUE(TurnWith(host, {pc98::kKeyRight, pc98::kKeyRight, pc98::kKeyRight, c.key}));
        EXPECT_EQ(ShownDigits(), (std::array<int, 4>{4, 3, 2, 1})) << c.last;
        // The key loop has already moved the host's time on, so the wait is counted from host.now
        // rather than from zero as in the CheckTurn tests.
        host.Wait(host.now + 1);
        EXPECT_EQ(host.tones.size(), 4u) << "the completing turn clicks";
    }
}

}  // namespace
