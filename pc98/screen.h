// SPDX-License-Identifier: GPL-2.0-or-later
// The PC-9801 screen as the game sees it: an 80 x 25 Shift-JIS text layer
// laid over a 640 x 400 graphics layer of 16 colours.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pc98 {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kWindowRows = 24;  // row 25 is the console's function-key line
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// What one text cell holds. A full-width character fills two cells, both
// holding its two-byte code, one marked as the left half, one as the right.
enum class CellKind : std::uint8_t { Single, Left, Right };

struct Cell {
    std::uint16_t code = ' ';  // single byte, or lead byte << 8 | trail byte
    std::uint8_t colour = 7;   // the text colour in force when written
    CellKind kind = CellKind::Single;
    bool operator==(const Cell&) const = default;
};

struct Screen {
    std::array<std::uint8_t, kWidth * kHeight> pixels{};  // colour numbers 0-15
    std::array<Cell, kColumns * kRows> cells{};
    int row = 1, column = 1;  // text cursor; column 81 waits to wrap
    int textColour = 7;
    bool graphicsOn = true;
    bool functionKeyLine = false;  // the game runs with row 25 switched off
    // Counts every change, so that a host can tell whether to draw again.
    std::uint64_t version = 0;

    std::uint8_t& Pixel(int x, int y) { return pixels[y * kWidth + x]; }
    std::uint8_t Pixel(int x, int y) const { return pixels[y * kWidth + x]; }
    Cell& At(int row, int column) { return cells[(row - 1) * kColumns + column - 1]; }
    const Cell& At(int row, int column) const { return cells[(row - 1) * kColumns + column - 1]; }
};

// The one screen of the machine.
Screen& TheScreen();

// The machine's 16 colours as 0xRRGGBB; 0-7 are the digital colours.
extern const std::array<std::uint32_t, 16> kPalette;

// Composes what the monitor shows: graphics, with the text glyphs on top.
// `out` receives kWidth * kHeight pixels as 0xRRGGBB.
void Compose(const Screen& screen, std::span<std::uint32_t> out);

// True when `byte` starts a two-byte Shift-JIS character and `next` ends it.
bool IsLeadByte(std::uint8_t byte);
bool IsTrailByte(std::uint8_t byte);

// The glyph of a character: 16 rows; single-byte glyphs use the top 8 bits
// (bit 15 is the leftmost dot), full-width ones all 16. Unknown codes are blank.
std::array<std::uint16_t, 16> Glyph(std::uint16_t code, bool fullWidth);

}  // namespace pc98

// The screen services of the machine's BASIC.

// Blanks text rows 1-24 and homes the cursor; without 2, clears the graphics too.
void ClearScreen();
void ClearScreen(int mode);  // mode 2: text only (1 graphics only, 3 both)

void SetTextColour(int colour);         // 0-31
void MoveCursor(int row, int column);   // row 1-24, column 1-80
void WriteText(std::string_view text);  // Shift-JIS bytes
void WriteTextLine(std::string_view text);

// Fills the rectangle between two corners, both included, clipped to the screen.
void DrawBox(int x1, int y1, int x2, int y2, int colour);

// A PlaneImage held in a table of 32-bit elements, low byte first: width and
// height as 16-bit words, then each row as 4 planes of ceil(width / 8) bytes.
void GetImage(int x1, int y1, int x2, int y2, std::span<std::int32_t> table);

// Combine codes: 0 set, 1 the image inverted, 2 or, 3 and, 4 exclusive-or.
void PutImage(int x, int y, std::span<const std::int32_t> table, int code);
