// SPDX-License-Identifier: GPL-2.0-or-later
// The screen: the text services with their wraps, scrolling and the
// two-byte overwrite rule, boxes, plane images, composing and the glyphs.

#include "pc98/end.h"
#include "pc98/screen.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using pc98::Cell;
using pc98::CellKind;
using pc98::Screen;
using pc98::TheScreen;

// Shift-JIS byte strings of a few full-width characters.
const std::string kOpen = "\x81\x6D";   // ［
const std::string kClose = "\x81\x6E";  // ］
const std::string kKanji = "\x88\x9F";  // 亜
const std::string kWideA = "\x82\x60";  // Ａ

// What a service call came to: "ran", or the machine's error report.
const std::string kRan = "ran";
// The whole report is compared, closing line break included, so a test that expects this string
// also fails when anything more than the one line is printed.
const std::string kIllegal = std::string(pc98::ErrorMessage(pc98::Error::IllegalFunctionCall)) + "(ERR=5)\n";

// Runs a body with stderr captured and sums up its end in one string, so that tables can hold the
// expected result as text. A body that returns quietly gives kRan, one that ends with the error
// status gives its report. Anything else gives a string beginning with "status", which equals
// neither constant and shows what happened in the failure message.
std::string Outcome(const std::function<void()>& body) {
    testing::internal::CaptureStderr();
    const int status = RunUntilEnd(body);
    std::string report = testing::internal::GetCapturedStderr();
    // A status of -1 stands for a body that came back by itself. If it printed something on the
    // way, it falls through to the last return and is not counted as a clean run.
    if (status == -1 && report.empty()) return kRan;
    if (status == pc98::kErrorStatus) return report;
    return "status " + std::to_string(status) + ": " + report;
}

// Googletest builds a new fixture for each test, so each one gets its own TestHost. Several tests
// write at once, without moving the cursor or setting a colour, and so rely on starting at row 1,
// column 1 with text colour 7 and an empty screen.
class ScreenTest : public ::testing::Test {
protected:
    // Declared before the screen reference, so the host is in place before TheScreen() is first
    // asked for here.
    TestHost host;
    // The same screen that MoveCursor, WriteText, DrawBox and the other free services work on.
    // Tests call the services and read the result here, or set cells and cursor directly where the
    // services would refuse.
    Screen& s = TheScreen();

    // The bytes the cells of one row show from `from` to `to`: a two-byte
    // character as its two bytes, a half without its partner as '?'.
    std::string Bytes(int row, int from, int to) const {
        // For 亜 at columns 10-11, asking for 10 to 11 gives the bytes 88 9F, while 11 to 12 gives
        // '?' and a blank, since the range starts on a right half. A pair that starts on the last
        // column asked for still gives both bytes, one more than the range has columns.
        std::string out;
        for (int c = from; c <= to; ++c) {
            const Cell& cell = s.At(row, c);
            switch (cell.kind) {
                case CellKind::Single: out += static_cast<char>(cell.code); break;
                case CellKind::Left:
                    // The column check comes first so that a left half in column 80 does not read
                    // a cell past the row. The codes must match too: a left half beside the right
                    // half of another character counts as stray.
                    if (c < pc98::kColumns && s.At(row, c + 1).kind == CellKind::Right &&
                        s.At(row, c + 1).code == cell.code) {
                        out += static_cast<char>(cell.code >> 8);
                        out += static_cast<char>(cell.code & 0xFF);
                        // Steps over the right half just shown with its partner; otherwise the
                        // next turn would report it as stray.
                        ++c;
                    } else {
                        out += '?';
                    }
                    break;
                case CellKind::Right: out += '?'; break;
            }
        }
        return out;
    }

    // Gives 80 bytes whatever the row holds, as a pair takes two columns and two bytes and a stray
    // half takes one of each. Rows can therefore be compared and cut by column number.
    std::string Row(int row) const { return Bytes(row, 1, pc98::kColumns); }

    // Every half of a two-byte character sits beside its partner.
    void ExpectWellFormed() const {
        // A '?' written as text would look like a stray half, so the tests that call this write
        // none. A trail byte cannot be mistaken for one: those begin at 0x40 and '?' is 0x3F.
        for (int row = 1; row <= pc98::kRows; ++row)
            EXPECT_EQ(Row(row).find('?'), std::string::npos) << "row " << row;
    }

    // Column 81 is a legal value here: it means that column 80 has been filled and the wrap waits
    // for the next character.
    void ExpectCursor(int row, int column) const {
        EXPECT_EQ(s.row, row);
        EXPECT_EQ(s.column, column);
    }

    // The count must not be negative, since the cast would turn it into an enormous length.
    static std::string Blank(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
};

// --- Text ---------------------------------------------------------------

TEST_F(ScreenTest, EveryByteIsACharacterAndOnlyValidPairsAreFullWidth) {
    // The cells are those expected from row 3, column 10 on, one for each column the text takes.
    struct Case {
        std::string text;
        std::vector<Cell> cells;
    };
    const auto single = [](std::uint16_t code) { return Cell{code, 7, CellKind::Single}; };
    // Both halves carry the full two-byte code, not one byte each; the kind alone tells left from
    // right. Overwriting and composing can thus know the character from either cell.
    const auto wide = [](std::uint16_t code) {
        return std::vector<Cell>{{code, 7, CellKind::Left}, {code, 7, CellKind::Right}};
    };
    const auto join = [](std::vector<Cell> a, const std::vector<Cell>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Control bytes take a cell like any letter and do not move the cursor to another row. In 81
    // 81 40 the first two bytes pair up and leave '@' alone; pairing from the right would give a
    // single 81 and then 8140. The string with a zero byte needs its length given, or it would end
    // at once.
    const std::vector<Case> cases = {
        {"A", {single('A')}},
        {"\r\n\t", {single('\r'), single('\n'), single('\t')}},
        {std::string("\0\x1b", 2), {single(0), single(0x1B)}},
        {kKanji, wide(0x889F)},
        {"\x81\x40", wide(0x8140)},
        {"\x9F\xFC", wide(0x9FFC)},
        {"\xE0\x40", wide(0xE040)},
        {"\xFC\x80", wide(0xFC80)},
        {"\x81", {single(0x81)}},                // lead byte at the end
        {"\x81 ", {single(0x81), single(' ')}},  // not a trail byte
        {"\x81\x7F", {single(0x81), single(0x7F)}},
        {"\x81\xFD", {single(0x81), single(0xFD)}},
        {"\x80\x40", {single(0x80), single(0x40)}},  // 0x80 leads nothing
        {"\xA0\x40", {single(0xA0), single(0x40)}},
        {"\xFD\x40\xFF", {single(0xFD), single(0x40), single(0xFF)}},
        {"\xB1\xDF", {single(0xB1), single(0xDF)}},            // half-width katakana
        {"\x81\x81\x40", join(wide(0x8181), {single(0x40)})},  // pairs from the left
        {"A" + kKanji + "B", join(join({single('A')}, wide(0x889F)), {single('B')})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        ClearScreen(2);
        MoveCursor(3, 10);
        WriteText(c.text);
        // Whole cells are compared, so the colour and the kind must be right as well as the code.
        for (std::size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(s.At(3, 10 + static_cast<int>(i)), c.cells[i]) << "cell " << i;
        ExpectCursor(3, 10 + static_cast<int>(c.cells.size()));
    }
    // A text that ends on a lead byte ends there, though a trail byte follows it in memory.
    ClearScreen(2);
    // The view holds only the byte 88, but 9F lies right behind it in the string. A writer that
    // looked for the trail byte without checking the view's length would show 亜 here.
    WriteText(std::string_view(kKanji).substr(0, 1));
    EXPECT_EQ(s.At(1, 1), single(0x88));
    ExpectCursor(1, 2);
}

TEST_F(ScreenTest, AStrayCursorWritesInsideTheWindow) {
    // A cursor set behind the services' backs starts from the nearest cell of
    // the window, never from a row or a column before the first.
    struct Case {
        // The cursor as set, then the cell where the letter must land. Each coordinate is
        // corrected by itself: from row 7, column -3 the row stays 7 and only the column becomes
        // 1.
        int row, column;
        int atRow, atColumn;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 1, 1}, {-5, 40, 1, 40}, {7, -3, 7, 1}}) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        ClearScreen(2);
        // Set directly, because MoveCursor refuses such positions with an error.
        s.row = c.row;
        s.column = c.column;
        WriteText("A");
        EXPECT_EQ(s.At(c.atRow, c.atColumn).code, 'A');
        ExpectCursor(c.atRow, c.atColumn + 1);
    }
}

TEST_F(ScreenTest, CharactersKeepTheColourInForceWhenWritten) {
    // Each turn writes three cells, the letter and the two halves of the kanji, and the writes
    // follow each other along row 1.
    for (int colour : {0, 7, 8, 15, 16, 31}) {
        SetTextColour(colour);
        WriteText("A" + kKanji);
    }
    const int colours[] = {0, 7, 8, 15, 16, 31};
    // Colour number i fills columns 1 + 3i to 3 + 3i: colour 8, the third, is at columns 7 to 9.
    // Checking after all the writes shows that a later colour change leaves earlier cells alone.
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(s.At(1, 1 + i * 3 + k).colour, colours[i]);
    }
    ClearScreen();
    // Clearing keeps the colour in force at 31, yet the cleared cell equals a default one. Blank
    // cells do not take on the current colour, which would matter with reverse video.
    EXPECT_EQ(s.textColour, 31);
    EXPECT_EQ(s.At(1, 1), Cell{});
}

TEST_F(ScreenTest, WritingWrapsAtTheEndOfTheRow) {
    struct Case {
        const char* name;
        int column;  // on row 5
        std::string text;
        int endRow, endColumn;
        std::string around;  // columns 77-80 of row 5, then 1-4 of row 6
    };
    // In the fifth case Q goes to column 79 and leaves one column, too few for the kanji. Column
    // 80 stays blank, the kanji takes columns 1-2 of row 6 and the cursor ends at 3. The last case
    // fills row 5 with 80 letters and puts the 81st at the start of row 6.
    const std::vector<Case> cases = {
        {"fills to column 80 and waits", 79, "AB", 5, 81, "  AB    "},
        {"the waiting wrap happens on the next character", 79, "ABC", 6, 2, "  ABC   "},
        {"single bytes run on", 80, "ABC", 6, 3, "   ABC  "},
        {"full width at column 79 fits", 79, kKanji, 5, 81, "  " + kKanji + "    "},
        {"full width at column 80 moves down", 79, "Q" + kKanji, 6, 3, "  Q " + kKanji + "  "},
        {"full width after a waiting wrap", 79, "AB" + kKanji, 6, 3, "  AB" + kKanji + "  "},
        {"a whole row and one more", 1, std::string(81, 'x'), 6, 2, "xxxxx   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen(2);
        MoveCursor(5, c.column);
        WriteText(c.text);
        ExpectCursor(c.endRow, c.endColumn);
        EXPECT_EQ(Bytes(5, 77, 80) + Bytes(6, 1, 4), c.around);
        ExpectWellFormed();
    }
    // The wrap that waits after column 80 waits for the next write too.
    ClearScreen(2);
    // The waiting wrap has to live in the screen's cursor, not inside one WriteText call, so the
    // same two letters are written by two calls.
    MoveCursor(5, 80);
    WriteText("A");
    WriteText("B");
    EXPECT_EQ(Bytes(5, 80, 80) + Bytes(6, 1, 1), "AB");
    ExpectCursor(6, 2);
}

TEST_F(ScreenTest, FullWidthAtColumn80LeavesThatColumnAsItWas) {
    // Here column 80 already holds a letter. The character that does not fit must skip that cell
    // without blanking it on its way to the next row.
    MoveCursor(5, 80);
    WriteText("Q");
    MoveCursor(5, 80);
    WriteText(kKanji);
    EXPECT_EQ(Bytes(5, 80, 80), "Q");
    EXPECT_EQ(Bytes(6, 1, 2), kKanji);
    ExpectCursor(6, 3);
}

TEST_F(ScreenTest, TheLastRowScrollsTheWindowUp) {
    // Each window row begins with a letter of its own, A to X, and a kanji, so a row that moved to
    // the wrong place or lost half a character is noticed.
    for (int row = 1; row <= pc98::kWindowRows; ++row) {
        MoveCursor(row, 1);
        WriteText(std::string(1, static_cast<char>('A' + row - 1)) + kKanji);
    }
    // Row 25 lies outside the window that text scrolls in. MoveCursor refuses it, so the mark is
    // put there directly, and it must stay through every scroll below.
    s.At(25, 1) = Cell{'!', 7, CellKind::Single};

    struct Case {
        const char* name;
        int column;
        std::string text;
        int endColumn;
        std::string row23End, row24;  // row 23 from column 79; row 24 from column 1
    };
    // The screen is not cleared between these cases; each starts from what the one before left and
    // scrolls exactly one row. In the first, '1' fills column 80 of row 24, '2' forces the scroll,
    // and so '1' is found at the end of row 23 and '2' at the start of row 24.
    const std::vector<Case> cases = {
        {"single byte past column 80", 80, "12", 2, " 1", "2"},
        {"full width at column 80", 80, kKanji, 3, "  ", kKanji},
        {"waiting wrap", 79, "123", 2, "12", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the write, since afterwards these rows are expected one row higher up.
        const std::string before = Row(24), second = Row(2);
        MoveCursor(24, c.column);
        WriteText(c.text);
        ExpectCursor(24, c.endColumn);
        EXPECT_EQ(Row(1), second);
        // Columns 79 and 80 are left out because the case may have written there before the
        // scroll; the next check covers them.
        EXPECT_EQ(Bytes(23, 1, 78), before.substr(0, 78));
        EXPECT_EQ(Bytes(23, 79, 80), c.row23End);
        // The row that scrolls in must be blank beyond the new text, not a copy of the old last
        // row.
        EXPECT_EQ(Row(24), c.row24 + Blank(80 - static_cast<int>(c.row24.size())));
        EXPECT_EQ(Row(25), "!" + Blank(79));
        ExpectWellFormed();
    }
}

TEST_F(ScreenTest, WriteTextLineEndsTheLine) {
    struct Case {
        const char* name;
        int row, column;
        std::string text;
        int endRow;
        int scrolls;
    };
    // A text that ends exactly at column 80 leaves a wrap waiting, and the line end takes its
    // place rather than adding to it: from row 5 the cursor goes to row 6, not 7. At row 24,
    // column 80, 'B' scrolls once by wrapping and the line end scrolls again.
    const std::vector<Case> cases = {
        {"middle of the window", 5, 1, "AB", 6, 0},
        {"empty line", 5, 40, "", 6, 0},
        {"ending at column 80 moves one row only", 5, 79, "AB", 6, 0},
        {"wrapping first", 5, 80, "AB", 7, 0},
        {"row 24 scrolls", 24, 1, "AB", 24, 1},
        {"row 24 ending at column 80 scrolls once", 24, 79, "AB", 24, 1},
        {"row 24 wrapping scrolls twice", 24, 80, "AB", 24, 2},
        {"row 24 empty line scrolls", 24, 1, "", 24, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen(2);
        // Rows 1 to 3 show their own numbers, so the digit in row 1 tells how often the window
        // scrolled: a 3 there means two scrolls. The marks suffice for up to two.
        for (int row = 1; row <= 3; ++row) {
            MoveCursor(row, 1);
            WriteText(std::to_string(row));
        }
        MoveCursor(c.row, c.column);
        WriteTextLine(c.text);
        ExpectCursor(c.endRow, 1);
        EXPECT_EQ(Bytes(1, 1, 1), std::to_string(1 + c.scrolls));
        if (!c.text.empty()) {
            // The first character moves up with each scroll. Written at row 24 and scrolled twice,
            // it is looked for in row 22.
            EXPECT_EQ(Bytes(c.row - c.scrolls, c.column, c.column), c.text.substr(0, 1));
        }
    }
}

TEST_F(ScreenTest, WritingOntoHalfAFullWidthCharacterBlanksTheOtherHalf) {
    // Row 1, columns 8-15, starting from a full-width character at 10-11
    // (or two of them at 10-13) and writing at one column.
    struct Case {
        const char* name;
        std::string setup;
        int column;
        std::string text;
        std::string expected;
    };
    // With two characters at 10-11 and 12-13, writing a third at 11-12 takes the right half of one
    // and the left half of the other. Columns 10 and 13 must both turn blank, which gives three
    // blanks, the new character and three blanks.
    const std::vector<Case> cases = {
        {"single onto the left half", kKanji, 10, "x", "  x     "},
        {"single onto the right half", kKanji, 11, "x", "   x    "},
        {"single beside it", kKanji, 12, "x", "  " + kKanji + "x   "},
        {"single before it", kKanji, 9, "x", " x" + kKanji + "    "},
        {"full width exactly over it", kKanji, 10, kWideA, "  " + kWideA + "    "},
        {"full width over its left half", kKanji, 9, kWideA, " " + kWideA + "     "},
        {"full width over its right half", kKanji, 11, kWideA, "   " + kWideA + "   "},
        {"full width across two of them", kKanji + kKanji, 11, kWideA, "   " + kWideA + "   "},
        {"two singles across two of them", kKanji + kKanji, 11, "xy", "   xy   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen(2);
        MoveCursor(1, 10);
        WriteText(c.setup);
        MoveCursor(1, c.column);
        WriteText(c.text);
        EXPECT_EQ(Bytes(1, 8, 15), c.expected);
        ExpectWellFormed();
    }
    // At the row's two ends as well: columns 1-2 and 79-80.
    for (const auto& [column, written, expected] : std::vector<std::tuple<int, int, std::string>>{
             {1, 2, " x"}, {1, 1, "x "}, {79, 80, " x"}, {79, 79, "x "}}) {
        ClearScreen(2);
        MoveCursor(2, column);
        WriteText(kKanji);
        MoveCursor(2, written);
        WriteText("x");
        EXPECT_EQ(Bytes(2, column, column + 1), expected) << column << " " << written;
        ExpectWellFormed();
    }
}

TEST_F(ScreenTest, TitleBracketsCloseUp) {
    // The progress brackets move in from both sides; the closing one written
    // over the opening one's left half leaves no stray half behind.
    MoveCursor(12, 47);
    WriteText(kOpen);
    // The opening bracket covers columns 47-48 and the closing one goes to 46-47. Column 48, the
    // right half left behind, must become an ordinary blank cell.
    MoveCursor(12, 46);
    WriteText(kClose);
    EXPECT_EQ(Bytes(12, 46, 48), kClose + " ");
    EXPECT_EQ(s.At(12, 48).kind, CellKind::Single);
    ExpectWellFormed();
}

TEST_F(ScreenTest, ClearScreenModes) {
    // The two flags say what the mode clears: 1 the graphics, 2 the text, 3 or no argument both.
    struct Case {
        int mode;  // 0: no argument
        bool text, graphics;
    };
    for (const Case& c :
         std::vector<Case>{{0, true, true}, {1, false, true}, {2, true, false}, {3, true, true}}) {
        SCOPED_TRACE(c.mode);
        // Fills the whole screen with a colour other than 0, so that any dot the clearing reaches
        // changes.
        DrawBox(0, 0, 639, 399, 5);
        MoveCursor(10, 10);
        SetTextColour(2);
        WriteText("abc");
        // The function key row belongs to no mode: this mark must still be there after each of
        // them.
        s.At(25, 5) = Cell{'k', 7, CellKind::Single};
        const auto version = s.version;
        // The 0 in the table is just a sign for the call without an argument; passing 0 itself is
        // refused, as a later test checks.
        if (c.mode == 0)
            ClearScreen();
        else
            ClearScreen(c.mode);
        EXPECT_GT(s.version, version);
        EXPECT_EQ(Bytes(10, 10, 12), c.text ? "   " : "abc");
        // Only clearing the text sends the cursor home. With mode 1 it stays behind the three
        // letters, at column 13.
        if (c.text)
            ExpectCursor(1, 1);
        else
            ExpectCursor(10, 13);
        EXPECT_EQ(s.Pixel(320, 200), c.graphics ? 0 : 5);
        EXPECT_EQ(s.Pixel(639, 399), c.graphics ? 0 : 5);
        EXPECT_EQ(Bytes(25, 5, 5), "k");
        EXPECT_EQ(s.textColour, 2);
    }
}

TEST_F(ScreenTest, TextServicesRefuseArgumentsOutOfRange) {
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"row 0", [] { MoveCursor(0, 1); }},        {"row 25", [] { MoveCursor(25, 1); }},
        {"column 0", [] { MoveCursor(1, 0); }},     {"column 81", [] { MoveCursor(1, 81); }},
        {"negative", [] { MoveCursor(-1, -1); }},   {"colour -1", [] { SetTextColour(-1); }},
        {"colour 32", [] { SetTextColour(32); }},   {"colour huge", [] { SetTextColour(INT_MAX); }},
        {"clear mode 0", [] { ClearScreen(0); }},   {"clear mode 4", [] { ClearScreen(4); }},
        {"clear mode -1", [] { ClearScreen(-1); }},
    };
    // Each body runs through Outcome, which catches the end of the program that a refusal brings,
    // so one refused call does not stop the table.
    for (const auto& [name, body] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Outcome(body), kIllegal);
    }
    // The four corners of the window are the outermost positions accepted, next to the refused
    // ones above. The lambda copies row and column under their own names because a structured
    // binding cannot be captured directly in every language version.
    for (auto [row, column] : std::vector<std::pair<int, int>>{{1, 1}, {24, 80}, {1, 80}, {24, 1}}) {
        EXPECT_EQ(Outcome([row = row, column = column] { MoveCursor(row, column); }), kRan);
        ExpectCursor(row, column);
    }
    for (int colour = 0; colour <= 31; ++colour) EXPECT_EQ(Outcome([&] { SetTextColour(colour); }), kRan);
}

// --- Boxes --------------------------------------------------------------

TEST_F(ScreenTest, BoxesFillBetweenTheirCornersClippedToTheScreen) {
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        int left, top, right, bottom;  // what is filled; left > right when nothing
    };
    // The pixels lie row after row, so an unclipped x runs into the rows above: x -20 in row 10
    // would be x 620 in row 9, on the visible screen. From INT_MIN to INT_MAX the width does not
    // fit an int, so the corners must be clipped before any size is computed. Nothing filled is
    // written as left 1, right 0.
    const std::vector<Case> cases = {
        {"corners in order", 10, 20, 30, 40, 10, 20, 30, 40},
        {"corners reversed", 30, 40, 10, 20, 10, 20, 30, 40},
        {"corners crossed", 30, 20, 10, 40, 10, 20, 30, 40},
        {"one dot", 5, 6, 5, 6, 5, 6, 5, 6},
        {"past the top left", -50, -10, 3, 4, 0, 0, 3, 4},
        {"past the bottom right", 600, 390, 700, 1000, 600, 390, 639, 399},
        {"the whole screen and more", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 639, 399},
        {"just left of the screen", -20, 10, -1, 20, 1, 0, 0, 0},
        {"far left of the screen", -700, 10, -10, 20, 1, 0, 0, 0},
        {"far above the screen", 10, -300, 20, -30, 1, 0, 0, 0},
        {"right of the screen", 640, 10, 700, 20, 1, 0, 0, 0},
        {"above the screen", 10, -5, 20, -1, 1, 0, 0, 0},
        {"below the screen", 10, 400, 20, INT_MAX, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Mode 1 clears the graphics, so the dots counted below come from this case's box alone.
        ClearScreen(1);
        DrawBox(c.x1, c.y1, c.x2, c.y2, 9);
        // The limits start inside out, so the first filled dot sets all four.
        int count = 0, left = 640, right = -1, top = 400, bottom = -1;
        for (int y = 0; y < pc98::kHeight; ++y)
            for (int x = 0; x < pc98::kWidth; ++x)
                if (s.Pixel(x, y) != 0) {
                    EXPECT_EQ(s.Pixel(x, y), 9);
                    ++count;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        if (c.left > c.right) {
            EXPECT_EQ(count, 0);
        } else {
            // The count and the four limits together prove a solid rectangle: if as many dots are
            // lit as the bounding box holds, it has no holes. Corners 10,20 and 30,40 give 21 x 21
            // = 441 dots, both ends included.
            EXPECT_EQ(count, (c.right - c.left + 1) * (c.bottom - c.top + 1));
            EXPECT_EQ(left, c.left);
            EXPECT_EQ(right, c.right);
            EXPECT_EQ(top, c.top);
            EXPECT_EQ(bottom, c.bottom);
        }
    }
}

TEST_F(ScreenTest, BoxColoursOutOfRangeAreRefused) {
    // Box colours end at 15, unlike text colours, which go up to 31 for reverse video.
    for (int colour : {-1, 16, INT_MIN}) EXPECT_EQ(Outcome([&] { DrawBox(0, 0, 1, 1, colour); }), kIllegal);
    for (int colour : {0, 15}) EXPECT_EQ(Outcome([&] { DrawBox(0, 0, 1, 1, colour); }), kRan);
}

// --- Images -------------------------------------------------------------

std::vector<std::uint8_t> TableBytes(const std::vector<std::int32_t>& table, std::size_t count) {
    // Takes the lowest byte of each element first, by shifting, so the result does not depend on
    // the byte order of the machine running the test. The element 0x0002000A gives 0A 00 02 00, a
    // width of 10 and a height of 2. The count must not exceed four bytes per element.
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(table[i / 4]) >> (i % 4 * 8)));
    return bytes;
}

TEST_F(ScreenTest, GetImageWritesThePlaneImageBytes) {
    // 10 x 2: the first row counts 0-9, the second has 15 at its left and 8
    // at its right end; the unused bits of each plane's last byte stay 0.
    for (int x = 0; x < 10; ++x) s.Pixel(100 + x, 50) = static_cast<std::uint8_t>(x);
    s.Pixel(100, 51) = 15;
    s.Pixel(109, 51) = 8;
    DrawBox(110, 50, 120, 51, 15);  // beside it, not in it
    // Every bit of the table's bytes set, and half of them: the image replaces them all.
    std::vector<std::int32_t> table(7, static_cast<std::int32_t>(0xFFA5A5FF));
    // The corners are given in reverse, which must not turn the picture round. In the first row
    // plane 0 holds the lowest bit of the colours 0-9, 01010101 01, hence 55 40; plane 3 is set at
    // 8 and 9 alone, hence 00 C0.
    GetImage(109, 51, 100, 50, table);
    // The header's four bytes, then a line for each row of the image.
    // clang-format off
    const std::vector<std::uint8_t> expected = {
        0x0A, 0x00, 0x02, 0x00,
        0x55, 0x40, 0x33, 0x00, 0x0F, 0x00, 0x00, 0xC0,
        0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x40,
    };
    // clang-format on
    EXPECT_EQ(TableBytes(table, expected.size()), expected);
    // The image takes 4 + 2 * 8 = 20 bytes, five elements. Elements 5 and 6 lie beyond it and must
    // keep their old value.
    EXPECT_EQ(table[5], static_cast<std::int32_t>(0xFFA5A5FF));
    EXPECT_EQ(table[6], static_cast<std::int32_t>(0xFFA5A5FF));

    // The same bytes drawn elsewhere give the same picture back.
    PutImage(300, 200, table, 0);
    // Compares with the dots still at the source, so the picture must survive the way into the
    // table and out again.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(s.Pixel(300 + x, 200 + y), s.Pixel(100 + x, 50 + y));
}

TEST_F(ScreenTest, ImagesComeBackAsTheyWereTaken) {
    struct Case {
        int x1, y1, x2, y2;
    };
    // A fixed seed gives the same dots in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < pc98::kWidth * pc98::kHeight; ++i)
        s.pixels[i] = static_cast<std::uint8_t>(random() & 15);
    // A copy of its own, because the screen is cleared in each case before the image is put back.
    const std::vector<std::uint8_t> original(s.pixels.begin(), s.pixels.end());
    // The widths are chosen around whole bytes: 1, 7, 8 and 9 dots, then the full screen taken
    // from two opposite pairs of corners.
    for (const Case& c : std::vector<Case>{{0, 0, 0, 0},
                                           {5, 5, 11, 9},
                                           {16, 3, 23, 3},
                                           {40, 30, 32, 60},
                                           {639, 399, 0, 0},
                                           {0, 399, 639, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        const int left = std::min(c.x1, c.x2), top = std::min(c.y1, c.y2);
        const int width = std::abs(c.x2 - c.x1) + 1, height = std::abs(c.y2 - c.y1) + 1;
        // One element for the header, then for each row four planes of (width + 7) / 8 bytes,
        // which is that many elements. The 9 x 31 image needs 1 + 31 * 2 = 63. The table is
        // exactly that large, so a write past the end leaves the vector.
        std::vector<std::int32_t> table(static_cast<std::size_t>(1 + height * ((width + 7) / 8)));
        GetImage(c.x1, c.y1, c.x2, c.y2, table);
        ClearScreen(1);
        PutImage(left, top, table, 0);
        for (int y = 0; y < pc98::kHeight; ++y)
            for (int x = 0; x < pc98::kWidth; ++x) {
                const bool inside = x >= left && x < left + width && y >= top && y < top + height;
                // Dots outside the image must stay 0 as well. ASSERT stops at the first wrong dot;
                // going on could print a failure for each of 256000.
                ASSERT_EQ(s.Pixel(x, y), inside ? original[y * pc98::kWidth + x] : 0) << x << "," << y;
            }
        // Puts the random dots back for the next case, which would otherwise take its image from a
        // cleared screen.
        std::copy(original.begin(), original.end(), s.pixels.begin());
    }
}

TEST_F(ScreenTest, PutImageCombinesColourNumbers) {
    // An image colour 6 (0110) put onto screen colour 10 (1010).
    struct Case {
        int code, result;
    };
    DrawBox(0, 0, 2, 0, 6);
    std::vector<std::int32_t> table(3);
    GetImage(0, 0, 2, 0, table);
    // With 0110 put onto 1010: code 0 replaces and gives 6, code 1 puts the image inverted, 1001 =
    // 9, code 2 is OR, 1110 = 14, code 3 is AND, 0010 = 2, and code 4 is exclusive OR, 1100 = 12.
    // These two colours give a different result for every code.
    for (const Case& c : std::vector<Case>{{0, 6}, {1, 9}, {2, 14}, {3, 2}, {4, 12}}) {
        SCOPED_TRACE(c.code);
        // The ground is painted again for each code, since the last one changed three of its dots.
        DrawBox(100, 100, 110, 110, 10);
        const auto version = s.version;
        PutImage(104, 105, table, c.code);
        EXPECT_GT(s.version, version);
        EXPECT_EQ(s.Pixel(103, 105), 10);
        for (int x = 104; x <= 106; ++x) EXPECT_EQ(s.Pixel(x, 105), c.result);
        // The image is three dots wide, but its plane bytes hold eight. The five unused bits must
        // not be drawn; with code 1 they would come out inverted, as colour 15.
        EXPECT_EQ(s.Pixel(107, 105), 10);
        EXPECT_EQ(s.Pixel(104, 104), 10);
        EXPECT_EQ(s.Pixel(104, 106), 10);
    }
}

TEST_F(ScreenTest, ExclusiveOrTwiceRestoresTheScreen) {
    std::mt19937 random(3);
    for (auto& pixel : s.pixels) pixel = static_cast<std::uint8_t>(random() & 15);
    const auto before = s.pixels;
    // The area is 37 x 64 dots, five bytes a plane, so one header element and 64 * 5 more.
    std::vector<std::int32_t> table(1 + 64 * 5);
    GetImage(7, 11, 43, 74, table);
    PutImage(200, 150, table, 4);
    // Without this check a PutImage that did nothing at all would pass the test.
    EXPECT_NE(s.pixels, before);
    PutImage(200, 150, table, 4);
    EXPECT_EQ(s.pixels, before);
}

TEST_F(ScreenTest, ImageServicesRefuseWhatTheyCannotDo) {
    // A 9 x 3 image: 2 bytes a plane, 4 + 3 * 8 = 28 bytes, 7 elements.
    std::vector<std::int32_t> image(7);
    GetImage(0, 0, 8, 2, image);
    // Copies the good image and replaces its first element alone: width in the low 16 bits, height
    // in the high ones. The table's length stays the same, so the header can claim more than is
    // there.
    const auto withHeader = [&](int width, int height) {
        std::vector<std::int32_t> table = image;
        table[0] = width | height << 16;
        return table;
    };
    std::vector<std::int32_t> shortTable(6), exactTable(7);
    const std::vector<std::int32_t> empty;
    const auto tooTall = withHeader(9, 4), noWidth = withHeader(0, 3), noHeight = withHeader(9, 0);
    auto aRowShort = withHeader(9, 4);  // 36 bytes in a table of 32
    // 32 bytes are just what four rows of 8 take without the header. A size check that forgot the
    // header's four bytes would let this table through, while tooTall, with its 28 bytes, would
    // still be refused.
    aRowShort.resize(8);
    // All bits of this header are set, so the element is -1. Its halves must be read as unsigned;
    // read with a sign, the size would be -1 by -1 and might slip past a check for too large an
    // image.
    const auto huge = withHeader(0xFFFF, 0xFFFF);

    // The limits come in pairs, one that just fits and one a step beyond: at 631,397 the 9 x 3
    // image ends at 639,399, at 632 it would end at 640. With INT_MAX as the position, adding the
    // width overflows, so a check has to avoid that sum.
    const std::vector<std::tuple<const char*, std::function<void()>, std::string>> cases = {
        {"get: table one element short", [&] { GetImage(0, 0, 8, 2, shortTable); }, kIllegal},
        {"get: table just big enough", [&] { GetImage(8, 2, 0, 0, exactTable); }, kRan},
        {"get: empty table", [&] { GetImage(0, 0, 0, 0, std::span<std::int32_t>()); }, kIllegal},
        {"get: left of the screen", [&] { GetImage(-1, 0, 8, 2, exactTable); }, kIllegal},
        {"get: right of the screen", [&] { GetImage(640, 0, 632, 2, exactTable); }, kIllegal},
        {"get: above the screen", [&] { GetImage(0, -1, 8, 1, exactTable); }, kIllegal},
        {"get: below the screen", [&] { GetImage(0, 400, 8, 398, exactTable); }, kIllegal},
        {"put: at the lower right corner", [&] { PutImage(631, 397, image, 0); }, kRan},
        {"put: one past the right edge", [&] { PutImage(632, 0, image, 0); }, kIllegal},
        {"put: one past the bottom", [&] { PutImage(0, 398, image, 0); }, kIllegal},
        {"put: far away", [&] { PutImage(INT_MAX, INT_MAX, image, 0); }, kIllegal},
        {"put: negative x", [&] { PutImage(-1, 0, image, 0); }, kIllegal},
        {"put: negative y", [&] { PutImage(0, -1, image, 0); }, kIllegal},
        {"put: header claims more rows", [&] { PutImage(0, 0, tooTall, 0); }, kIllegal},
        {"put: header claims a row more than the table holds", [&] { PutImage(0, 0, aRowShort, 0); },
         kIllegal},
        {"put: header claims the largest image", [&] { PutImage(0, 0, huge, 0); }, kIllegal},
        // Away from the corner, where no other check refuses them.
        {"put: width 0", [&] { PutImage(5, 5, noWidth, 0); }, kIllegal},
        {"put: height 0", [&] { PutImage(5, 5, noHeight, 0); }, kIllegal},
        {"put: empty table", [&] { PutImage(0, 0, empty, 0); }, kIllegal},
        {"put: code -1", [&] { PutImage(0, 0, image, -1); }, kIllegal},
        {"put: code 5", [&] { PutImage(0, 0, image, 5); }, kIllegal},
    };
    for (const auto& [name, body, outcome] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Outcome(body), outcome);
    }
}

TEST_F(ScreenTest, ArbitraryArgumentsNeverReachOutsideTheBuffers) {
    // Whatever the rectangle or the table, a call either works or reports
    // an error; the sanitizers watch for the rest.
    std::mt19937 random(11);
    // All the numbers come from the one seeded generator, so the whole sequence of calls repeats
    // from run to run.
    const auto any = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int i = 0; i < 400; ++i) {
        const int x1 = any(-700, 1300), y1 = any(-500, 900), x2 = any(-700, 1300), y2 = any(-500, 900);
        std::vector<std::int32_t> table(static_cast<std::size_t>(any(0, 200)));
        // The first element is random as well, so the header mostly claims sizes unrelated to the
        // table's length. A table may also be empty.
        for (auto& element : table) element = static_cast<std::int32_t>(random());
        const int code = any(-1, 5);
        // The remainders bring more calls near the screen, and keep the sign of the number, so
        // negative positions still occur. PutImage is let a little past the edges, to 699 and 449.
        // The box colour is drawn when its body runs and may be one off at either end.
        for (const std::function<void()>& body : std::vector<std::function<void()>>{
                 [&] { DrawBox(x1, y1, x2, y2, any(-1, 16)); },
                 [&] { GetImage(x1 % 640, y1 % 400, x2 % 640, y2 % 400, table); },
                 [&] { PutImage(x1 % 700, y1 % 450, table, code); },
             }) {
            const std::string outcome = Outcome(body);
            EXPECT_TRUE(outcome == kRan || outcome == kIllegal) << outcome;
        }
    }
}

// --- Composing ----------------------------------------------------------

bool IsBlankGlyph(const std::array<std::uint16_t, 16>& glyph) {
    for (auto row : glyph)
        if (row != 0) return false;
    return true;
}

class ComposeTest : public ScreenTest {
protected:
    // Filled with a colour that the tests do not expect anywhere, so a dot that Compose leaves
    // unwritten shows as wrong instead of passing for black.
    std::vector<std::uint32_t> out = std::vector<std::uint32_t>(pc98::kWidth * pc98::kHeight, 0x123456);

    // Dots count from 0, while text rows and columns count from 1. Callers convert: the cell at
    // row 3, column 5 starts at dot 32,32.
    std::uint32_t At(int x, int y) const { return out[static_cast<std::size_t>(y) * pc98::kWidth + x]; }

    // Checks one 8 x 16 cell: glyph dots in `dot`, the rest in `rest`.
    void ExpectCell(int row, int column, std::uint16_t code, bool fullWidth, int half, std::uint32_t dot,
                    std::uint32_t rest) const {
        const auto glyph = pc98::Glyph(code, fullWidth);
        int dots = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                // Bit 15 of a glyph row is its leftmost dot. Half 0 reads bits 15 to 8, half 1
                // bits 7 to 0: dot 3 of the right half is bit 4. Single-byte glyphs sit in the top
                // eight bits and so use half 0.
                const bool on = glyph[y] >> (15 - half * 8 - x) & 1;
                dots += on;
                ASSERT_EQ(At((column - 1) * 8 + x, (row - 1) * 16 + y), on ? dot : rest) << x << "," << y;
            }
        // A glyph without dots would match an empty cell and prove nothing, so the character
        // checked must have some.
        EXPECT_GT(dots, 0);
    }
};

TEST_F(ComposeTest, PaletteHoldsTheDigitalColours) {
    const std::uint32_t digital[8] = {0x000000, 0x0000FF, 0xFF0000, 0xFF00FF,
                                      0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};
    // The three bits of a colour number switch blue, red and green in that order: 1 is blue, 2
    // red, 4 green, and 6, red with green, is yellow.
    for (int c = 0; c < 8; ++c) EXPECT_EQ(pc98::kPalette[c], digital[c]) << c;
    // Sixteen upright stripes of 40 dots fill the 640 exactly. The check below looks 20 dots into
    // each, well away from its edges.
    for (int c = 0; c < 16; ++c) {
        DrawBox(c * 40, 0, c * 40 + 39, 399, c);
    }
    pc98::Compose(s, out);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(At(c * 40 + 20, 300), pc98::kPalette[c]) << c;
    // The first dot and the last are the screen's too.
    EXPECT_EQ(At(0, 0), pc98::kPalette[0]);
    EXPECT_EQ(At(639, 399), pc98::kPalette[15]);
}

TEST_F(ComposeTest, EveryCharacterShowsItsGlyphAndACodeWithoutOneNothing) {
    // Each single-byte character with dots, from column 1 to column 80.
    std::vector<std::uint8_t> bytes;
    // The counter is an int because a byte could not go past 0xFF and the loop would not end.
    for (int b = 0; b <= 0xFF; ++b)
        if (!IsBlankGlyph(pc98::Glyph(static_cast<std::uint16_t>(b), false)))
            bytes.push_back(static_cast<std::uint8_t>(b));
    ASSERT_GT(bytes.size(), 80u) << "enough to fill row 1 to its last column";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Set directly so that each byte stays a character of its own; WriteText would join a lead
        // byte with a trail byte after it. The bytes run on from row to row: number 79 is at
        // column 80 of row 1, number 80 at column 1 of row 2.
        s.At(1 + static_cast<int>(i / 80), 1 + static_cast<int>(i % 80)) =
            Cell{bytes[i], 7, CellKind::Single};
    }
    // Full-width ones with dots in their top and bottom rows, 「 and ぁ, in
    // row 10; a two-byte code with no glyph in row 20.
    MoveCursor(10, 1);
    WriteText("\x81\x75\x82\x9f");
    MoveCursor(20, 10);
    WriteText("\x85\x40");
    pc98::Compose(s, out);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        ExpectCell(1 + static_cast<int>(i / 80), 1 + static_cast<int>(i % 80), bytes[i], false, 0, 0xFFFFFF,
                   0x000000);
    // The second character begins at column 3, as the first takes two columns. All 16 x 16 dots
    // are compared at once, across the border between the two cells.
    for (const auto& [code, column] : {std::pair<std::uint16_t, int>{0x8175, 1}, {0x829F, 3}}) {
        const auto glyph = pc98::Glyph(code, true);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(At((column - 1) * 8 + x, 9 * 16 + y), (glyph[y] >> (15 - x) & 1) ? 0xFFFFFFu : 0u)
                    << std::hex << code << " " << std::dec << x << "," << y;
        // Makes sure the character does reach its top or bottom row; if both were empty, a glyph
        // cut off there would go unnoticed.
        EXPECT_NE(glyph[0] | glyph[15], 0) << std::hex << code;
    }
    for (int y = 19 * 16; y < 20 * 16; ++y)
        for (int x = 9 * 8; x < 11 * 8; ++x) ASSERT_EQ(At(x, y), 0u) << x << "," << y;
}

TEST_F(ComposeTest, GlyphDotsShowInTheirColourOverTheGraphics) {
    struct Case {
        const char* name;
        int colour;
        std::uint32_t dot, rest;  // over white graphics
    };
    // Adding 8 changes nothing, so 10 looks like 2. Adding 16 turns the cell round: with 18 the
    // area around the glyph is red and its dots are white.
    const std::vector<Case> cases = {
        {"black dots", 0, 0x000000, 0xFFFFFF},           {"red dots", 2, 0xFF0000, 0xFFFFFF},
        {"8-15 look as 0-7", 10, 0xFF0000, 0xFFFFFF},    {"reverse video", 18, 0xFFFFFF, 0xFF0000},
        {"reverse video black", 16, 0xFFFFFF, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearScreen();
        DrawBox(0, 0, 639, 399, 7);
        MoveCursor(3, 5);
        SetTextColour(c.colour);
        WriteText("A" + kKanji);
        pc98::Compose(s, out);
        ExpectCell(3, 5, 'A', false, 0, c.dot, c.rest);
        ExpectCell(3, 6, 0x889F, true, 0, c.dot, c.rest);
        ExpectCell(3, 7, 0x889F, true, 1, c.dot, c.rest);
        // The neighbours are checked at the nearest dot, the last of column 4 and the first of
        // column 8. Reverse video, which fills the whole cell, would show here if it spread by one
        // dot.
        EXPECT_EQ(At(4 * 8 - 1, 2 * 16), 0xFFFFFFu);  // the cell before
        EXPECT_EQ(At(7 * 8, 2 * 16 + 8), 0xFFFFFFu);  // the cell after
    }
}

TEST_F(ComposeTest, GraphicsSwitchedOffShowBlack) {
    DrawBox(0, 0, 639, 399, 6);
    WriteText("A");
    // The switch hides the graphics without erasing them. Text is still drawn, and black takes the
    // place of the yellow box.
    s.graphicsOn = false;
    pc98::Compose(s, out);
    ExpectCell(1, 1, 'A', false, 0, 0xFFFFFF, 0x000000);
    EXPECT_EQ(At(320, 200), 0u);
    EXPECT_EQ(At(639, 399), 0u);
}

TEST_F(ComposeTest, TheFunctionKeyLineShowsOnlyWhenSwitchedOn) {
    // A character is placed in row 25 first, so the row is black below because it is switched off,
    // not because it is empty.
    s.At(25, 1) = Cell{'A', 7, CellKind::Single};
    pc98::Compose(s, out);
    for (int y = 384; y < 400; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(At(x, y), 0u) << x << "," << y;
    s.functionKeyLine = true;
    pc98::Compose(s, out);
    // Ten labels of six cells lit in reverse video, two groups of five, in
    // white: the colour the console's blank cells were written in.
    std::string labels;
    for (int column = 1; column <= 80; ++column) {
        // One dot stands for each column, the last of its top line. A colour other than white or
        // black gives '?' and so fails the comparison too.
        const std::uint32_t dot = At((column - 1) * 8 + 7, 384);
        labels += dot == 0xFFFFFF ? '#' : dot == 0 ? '.' : '?';
    }
    // The labels start at columns 2, 9, 16, 23 and 30, then at 41, 48, 55, 62 and 69. Single black
    // columns part them, and five lie between the two groups.
    EXPECT_EQ(labels, ".######.######.######.######.######.....######.######.######.######.######......");
}

// --- Glyphs -------------------------------------------------------------

bool IsBlank(const std::array<std::uint16_t, 16>& glyph) {
    for (auto row : glyph)
        if (row != 0) return false;
    return true;
}

TEST(Glyph, KnownCharactersHaveDots) {
    struct Case {
        std::uint16_t code;
        bool fullWidth;
    };
    std::vector<Case> cases = {
        {'A', false},   {'0', false},   {0x5C, false},  {0x7E, false},  {0xA1, false},  {0xB1, false},
        {0xDF, false},  {0x8261, true}, {0x8260, true}, {0x8277, true}, {0x816D, true}, {0x816E, true},
        {0x815C, true}, {0x82A0, true}, {0x8341, true}, {0x889F, true}, {0x989F, true}, {0xEAA4, true},
        {0x83BF, true}, {0x8440, true}, {0x849F, true},
    };
    // Adds the ten full-width digits, which the game's dials need.
    for (std::uint16_t code = 0x824F; code <= 0x8258; ++code) cases.push_back({code, true});
    for (const Case& c : cases) EXPECT_FALSE(IsBlank(pc98::Glyph(c.code, c.fullWidth))) << std::hex << c.code;
}

TEST(Glyph, SingleByteGlyphsAreEightDotsWide) {
    for (int code = 0; code <= 0xFF; ++code)
        for (auto row : pc98::Glyph(static_cast<std::uint16_t>(code), false))
            ASSERT_EQ(row & 0xFF, 0) << code;
    // The machine's character set has the yen sign and the overline where
    // ASCII has the backslash and the tilde: the yen has its bars, a row
    // that a backslash never has, and the overline keeps to the top rows.
    const auto dots = [](std::uint16_t row) { return std::popcount(row); };
    // Looks for the fullest row of the glyph. A slanting stroke has few dots in any row, while a
    // bar of the yen sign has at least five.
    int widest = 0;
    for (auto row : pc98::Glyph(0x5C, false)) widest = std::max(widest, dots(row));
    EXPECT_GE(widest, 5);
    const auto overline = pc98::Glyph(0x7E, false);
    EXPECT_GT(dots(overline[0]) + dots(overline[1]) + dots(overline[2]), 0);
    for (int y = 3; y < 16; ++y) EXPECT_EQ(overline[y], 0) << y;
}

// Unifont's dots for a character, read from the file the glyph table is
// made from; a narrow glyph's in the top 8 bits.
std::array<std::uint16_t, 16> UnifontDots(std::uint32_t codePoint) {
    // The pattern gives at least four digits, so 0xA5 becomes "00A5:". Even eight digits with
    // colon and end mark need ten bytes, so sixteen are enough. The colon keeps a longer code with
    // the same beginning from matching.
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "%04X:", static_cast<unsigned>(codePoint));
    std::ifstream in(BAX_UNIFONT_HEX);
    std::array<std::uint16_t, 16> rows{};
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(wanted)) continue;
        const std::string bits = line.substr(std::strlen(wanted));
        // A narrow glyph has 32 hex digits, two for each of its 16 rows, a wide one 64, four a
        // row. The length alone tells them apart.
        const std::size_t digits = bits.size() / 16;
        for (std::size_t row = 0; row < 16; ++row) {
            const auto value =
                static_cast<std::uint16_t>(std::stoul(bits.substr(row * digits, digits), nullptr, 16));
            // Two digits make one byte, which moves to the top half as in pc98::Glyph: "18"
            // becomes 0x1800.
            rows[row] = digits == 2 ? static_cast<std::uint16_t>(value << 8) : value;
        }
        break;
    }
    // All rows are still 0 when the file cannot be opened or has no such character, so the caller
    // must check for an empty result.
    return rows;
}

TEST(Glyph, AreUnifontsDotsForTheSameCharacter) {
    struct Case {
        std::uint16_t code;
        bool fullWidth;
        std::uint32_t unicode;
    } cases[] = {
        {'A', false, 'A'},      {'g', false, 'g'},      {'_', false, '_'},      {'0', false, '0'},
        {0x5C, false, 0xA5},    {0x7E, false, 0x203E},  // the yen sign and the overline
        {0xA1, false, 0xFF61},  {0xB1, false, 0xFF71},  {0xDF, false, 0xFF9F},  {0x816D, true, 0xFF3B},
        {0x816E, true, 0xFF3D}, {0x824F, true, 0xFF10}, {0x8258, true, 0xFF19}, {0x8260, true, 0xFF21},
        {0x8277, true, 0xFF38}, {0x8340, true, 0x30A1}, {0x8396, true, 0x30F6}, {0x82A0, true, 0x3042},
        {0x889F, true, 0x4E9C}, {0x989F, true, 0x5F0C}, {0xEAA4, true, 0x7199},
    };
    for (const Case& c : cases) {
        const auto expected = UnifontDots(c.unicode);
        // Without this, a character absent from the file would compare as blank against blank and
        // pass.
        EXPECT_FALSE(IsBlank(expected)) << std::hex << c.unicode << " is not in Unifont";
        EXPECT_EQ(pc98::Glyph(c.code, c.fullWidth), expected) << std::hex << c.code;
    }
}

TEST(Glyph, FullWidthGlyphsUseBothHalves) {
    for (std::uint16_t code : {0x889F, 0x8260, 0x82A0}) {
        std::uint16_t all = 0;
        // Collects the dots of all 16 rows in one value, so each half needs a dot in some row, not
        // in every one.
        for (auto row : pc98::Glyph(code, true)) all |= row;
        EXPECT_NE(all & 0xFF00, 0) << std::hex << code;
        EXPECT_NE(all & 0x00FF, 0) << std::hex << code;
    }
}

TEST(Glyph, UnknownCodesAreBlank) {
    struct Case {
        std::uint16_t code;
        bool fullWidth;
    };
    // The flag chooses the character set: 889F is unknown as a narrow code and 'A' as a wide one.
    // 8140 is the full-width space, a real character that has no dots. 81AD and EAA5 come directly
    // after the last codes that do have some.
    for (const Case& c : std::vector<Case>{{' ', false},
                                           {0x00, false},
                                           {0x80, false},
                                           {0xA0, false},
                                           {0xFF, false},
                                           {0x100, false},
                                           {0x889F, false},
                                           {'A', true},
                                           {0x8140, true},
                                           {0x81AD, true},
                                           {0x8540, true},
                                           {0xEAA5, true},
                                           {0xFCFC, true},
                                           {0xFFFF, true}})
        EXPECT_TRUE(IsBlank(pc98::Glyph(c.code, c.fullWidth))) << std::hex << c.code;
}

TEST(Glyph, EveryCharacterOfTheStandardSetHasDots) {
    // Counted by JIS rows: a range of consecutive Shift-JIS codes and the
    // number of characters it holds.
    struct Case {
        const char* name;
        std::uint16_t first, last;
        int count;
    };
    // The counts leave out trail byte 7F: 8141 to 81AC are 108 codes, less one, 107. Cyrillic
    // spans 81 valid codes for 66 characters and Greek 56 for 48, so those counts also prove that
    // the gaps between capitals and small letters stay blank.
    const std::vector<Case> cases = {
        {"symbols", 0x8141, 0x81AC, 107},  // row 1 without the space, and row 2's first 13
        {"digits", 0x824F, 0x8258, 10},          {"capitals", 0x8260, 0x8279, 26},
        {"small letters", 0x8281, 0x829A, 26},   {"hiragana", 0x829F, 0x82F1, 83},
        {"katakana", 0x8340, 0x8396, 86},        {"greek", 0x839F, 0x83D6, 48},
        {"cyrillic", 0x8440, 0x8491, 66},        {"box drawing", 0x849F, 0x84BE, 32},
        {"level 1 kanji", 0x889F, 0x9872, 2965}, {"level 2 kanji", 0x989F, 0xEAA4, 3390},
    };
    for (const Case& c : cases) {
        int count = 0;
        // The kanji ranges run over many lead bytes, and counting up passes through codes that are
        // no valid pair, among them A0 to DF as first byte. The test of both bytes leaves them
        // out.
        for (unsigned code = c.first; code <= c.last; ++code)
            if (pc98::IsLeadByte(static_cast<std::uint8_t>(code >> 8)) && pc98::IsTrailByte(code & 0xFF))
                count += !IsBlank(pc98::Glyph(static_cast<std::uint16_t>(code), true));
        EXPECT_EQ(count, c.count) << c.name;
    }
}

TEST(Glyph, ByteClasses) {
    // All 256 values are tried. The classes overlap widely, and trail bytes include the ASCII
    // letters, so a byte's class cannot be told from its value alone; that is why text has to be
    // paired from the left.
    for (int b = 0; b <= 0xFF; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(pc98::IsLeadByte(byte), (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) << b;
        EXPECT_EQ(pc98::IsTrailByte(byte), (b >= 0x40 && b <= 0xFC && b != 0x7F)) << b;
    }
}

}  // namespace
