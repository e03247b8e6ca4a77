// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc98/screen.h"

#include "pc98/end.h"

#include <algorithm>
#include <cstddef>

// The character generator, made from GNU Unifont at build time.
namespace pc98::font {
// Sixteen bytes for each single-byte code, one per glyph row, with the leftmost dot in the top
// bit. The row y of a code is at code * 16 + y.
extern const std::uint8_t kSingle[256 * 16];
extern const int kWideCount;
// The codes must ascend, because WideGlyph searches them by halving. The glyph table follows the
// same order with sixteen words per code.
extern const std::uint16_t kWideCodes[];
extern const std::uint16_t kWideGlyphs[];
}  // namespace pc98::font

namespace pc98 {

// The screen is built on the first call, and each later call returns the same object, so a change
// made through the reference is seen by the services below.
Screen& TheScreen() {
    static Screen screen;
    return screen;
}

// The digital colours take one bit each for blue, red and green; the upper
// eight are a grey and half-bright versions of the others.
const std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF,
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xC0C0C0,
};

bool IsLeadByte(std::uint8_t byte) {
    // The gap from 0xA0 to 0xDF keeps half-width katakana as single bytes.
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsTrailByte(std::uint8_t byte) {
    // 0x7F is left out. Many ASCII letters are in range, so a byte can be judged a trail byte only
    // after a lead byte.
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

namespace {

// Returns the first of sixteen row words, or null for a code without a glyph, which callers must
// check. A code found at index 3 has its rows from word 48.
const std::uint16_t* WideGlyph(std::uint16_t code) {
    const std::uint16_t* first = font::kWideCodes;
    const std::uint16_t* last = font::kWideCodes + font::kWideCount;
    const std::uint16_t* it = std::lower_bound(first, last, code);
    if (it == last || *it != code) return nullptr;
    return font::kWideGlyphs + (it - first) * 16;
}

}  // namespace

std::array<std::uint16_t, 16> Glyph(std::uint16_t code, bool fullWidth) {
    std::array<std::uint16_t, 16> rows{};
    if (fullWidth) {
        if (const std::uint16_t* glyph = WideGlyph(code)) std::copy(glyph, glyph + 16, rows.begin());
    } else if (code <= 0xFF) {
        // The shift puts the eight dots in the upper byte, so bit 15 is the leftmost dot for both
        // widths: a row of 0x81 becomes 0x8100.
        for (int row = 0; row < 16; ++row)
            rows[row] = static_cast<std::uint16_t>(font::kSingle[code * 16 + row] << 8);
    }
    return rows;
}

namespace {

// The console's function-key line: ten reverse-video labels in two groups
// of five. Only the boxes are drawn; the game never uses the keys' texts.
bool IsFunctionKeyLabel(int column) {
    for (int key = 0; key < 10; ++key) {
        // Labels are six columns wide with one column between them, and four more between the
        // groups. Key 4 covers columns 30-35 and key 5 covers 41-46.
        const int start = 2 + key * 7 + (key >= 5 ? 4 : 0);
        if (column >= start && column < start + 6) return true;
    }
    return false;
}

}  // namespace

void Compose(const Screen& screen, std::span<std::uint32_t> out) {
    // A buffer that is too small is left untouched rather than partly filled.
    if (out.size() < static_cast<std::size_t>(kWidth) * kHeight) return;
    std::uint32_t* const picture = out.data();
    if (screen.graphicsOn) {
        std::uint32_t palette[16];
        std::copy(kPalette.begin(), kPalette.end(), palette);
        const std::uint8_t* pixel = screen.pixels.data();
        // The mask keeps the index inside the sixteen palette entries whatever the pixel byte
        // holds.
        for (int i = 0; i < kWidth * kHeight; ++i) picture[i] = palette[pixel[i] & 15];
    } else {
        // With graphics off the text still needs a black ground, since the loop below writes lit
        // dots only.
        std::fill(picture, picture + kWidth * kHeight, 0u);
    }

    const int rows = screen.functionKeyLine ? kRows : kWindowRows;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const Cell& cell = screen.At(row, column);
            // Bit 4 of the text colour means reverse video, so colour 23 is colour 7 reversed. On
            // row 25 a label toggles it, and a cell already reversed there turns normal.
            bool reverse = (cell.colour & 16) != 0;
            if (row == kRows && IsFunctionKeyLabel(column)) reverse = !reverse;
            // A plain blank has no dots to draw and lets the graphics show. A reversed blank must
            // go on, because it is a solid block.
            if (cell.kind == CellKind::Single && cell.code == ' ' && !reverse) continue;

            std::uint8_t dots[16];
            if (cell.kind == CellKind::Single) {
                for (int y = 0; y < 16; ++y)
                    dots[y] = cell.code <= 0xFF ? font::kSingle[cell.code * 16 + y] : 0;
            } else {
                const std::uint16_t* glyph = WideGlyph(cell.code);
                // Both halves hold the same code, so the kind picks the byte: a glyph row of
                // 0x12F0 gives 0x12 on the left and 0xF0 on the right.
                const int shift = cell.kind == CellKind::Left ? 8 : 0;
                for (int y = 0; y < 16; ++y)
                    dots[y] = glyph ? static_cast<std::uint8_t>(glyph[y] >> shift) : 0;
            }

            // Reverse video lights the cell and lets the glyph's dots through.
            const std::uint32_t colour = kPalette[cell.colour & 7];
            const std::uint8_t flip = reverse ? 0xFF : 0x00;
            // Row and column count from 1. Row 2, column 3 starts at 1 * 16 * 640 + 2 * 8 = pixel
            // 10256.
            std::uint32_t* base = picture + (row - 1) * kCellHeight * kWidth + (column - 1) * kCellWidth;
            for (int y = 0; y < 16; ++y) {
                const std::uint8_t bits = dots[y] ^ flip;
                if (bits == 0) continue;
                std::uint32_t* line = base + y * kWidth;
                for (int x = 0; x < 8; ++x)
                    if (bits & (0x80 >> x)) line[x] = colour;
            }
        }
    }
}

}  // namespace pc98

namespace {

using pc98::Cell;
using pc98::CellKind;
using pc98::Screen;

[[noreturn]] void Illegal() { pc98::Fail(pc98::Error::IllegalFunctionCall); }

// Half of a two-byte character on its own would show half a glyph, so the
// console blanks the other half before anything lands on either.
void Detach(Screen& s, int row, int column) {
    // Callers overwrite this cell next, so only its partner is changed. The partner's kind is
    // checked first, so that an unrelated neighbour is never blanked.
    const Cell& cell = s.At(row, column);
    if (cell.kind == CellKind::Left && column < pc98::kColumns &&
        s.At(row, column + 1).kind == CellKind::Right) {
        Cell& other = s.At(row, column + 1);
        // The colour stays, so the blanked half of a reversed character remains a lit block.
        other.code = ' ';
        other.kind = CellKind::Single;
    } else if (cell.kind == CellKind::Right && column > 1 && s.At(row, column - 1).kind == CellKind::Left) {
        Cell& other = s.At(row, column - 1);
        other.code = ' ';
        other.kind = CellKind::Single;
    }
}

// Rows 2-24 move to rows 1-23. Row 25 and the graphics stay where they are. Copying forwards is
// right for this overlap because the target lies before the source.
void ScrollUp(Screen& s) {
    auto window = s.cells.begin();
    std::copy(window + pc98::kColumns, window + pc98::kWindowRows * pc98::kColumns, window);
    // The new bottom row gets default cells, blank in colour 7, whatever text colour is in force.
    std::fill(window + (pc98::kWindowRows - 1) * pc98::kColumns, window + pc98::kWindowRows * pc98::kColumns,
              Cell{});
}

// The next row's first column; below the last row the window moves up instead.
void NewLine(Screen& s) {
    s.column = 1;
    if (s.row < pc98::kWindowRows) {
        ++s.row;
    } else {
        s.row = pc98::kWindowRows;
        ScrollUp(s);
    }
}

// Wrapping is put off until another character arrives. Filling column 80 leaves the cursor at 81,
// so text that ends exactly at the end of row 24 does not scroll by itself.
void PutSingle(Screen& s, std::uint8_t byte) {
    if (s.column > pc98::kColumns) NewLine(s);
    Detach(s, s.row, s.column);
    s.At(s.row, s.column) = Cell{byte, static_cast<std::uint8_t>(s.textColour), CellKind::Single};
    ++s.column;
}

// At column 80 there is room for one half only, so the character goes to the next row and the cell
// at column 80 keeps what it held. From column 79 it fits and leaves the cursor at 81.
void PutWide(Screen& s, std::uint16_t code) {
    // A two-byte character never straddles two rows.
    if (s.column >= pc98::kColumns) NewLine(s);
    // Both target cells may cut into older characters. Writing at columns 5-6 over pairs at 4-5
    // and 6-7 blanks columns 4 and 7.
    Detach(s, s.row, s.column);
    Detach(s, s.row, s.column + 1);
    const auto colour = static_cast<std::uint8_t>(s.textColour);
    s.At(s.row, s.column) = Cell{code, colour, CellKind::Left};
    s.At(s.row, s.column + 1) = Cell{code, colour, CellKind::Right};
    s.column += 2;
}

void Write(Screen& s, std::string_view text) {
    // A stray cursor (set directly rather than through the services) would
    // put characters outside the window.
    s.row = std::clamp(s.row, 1, pc98::kWindowRows);
    // Column 81 is kept, since it is the valid state of a full row waiting to wrap.
    s.column = std::clamp(s.column, 1, pc98::kColumns + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        // A lead byte at the end of the text, or before a byte that cannot end a pair, is written
        // as a single cell, and the next byte is judged afresh. A pair split over two calls is
        // therefore not joined.
        if (pc98::IsLeadByte(byte) && i + 1 < text.size() &&
            pc98::IsTrailByte(static_cast<std::uint8_t>(text[i + 1]))) {
            PutWide(s, static_cast<std::uint16_t>(byte << 8 | static_cast<std::uint8_t>(text[++i])));
        } else {
            PutSingle(s, byte);
        }
    }
}

// Row 25 is outside the filled range and keeps its cells.
void ClearText(Screen& s) {
    std::fill(s.cells.begin(), s.cells.begin() + pc98::kWindowRows * pc98::kColumns, Cell{});
    s.row = 1;
    s.column = 1;
}

// A PlaneImage's bytes sit four to an element, low byte first.
std::uint8_t ByteAt(std::span<const std::int32_t> table, std::size_t index) {
    // Byte 6 is in element 1, shifted down by 16. The unsigned conversion keeps the sign bit out
    // of the shift.
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(table[index / 4]) >> (index % 4 * 8));
}

void SetByteAt(std::span<std::int32_t> table, std::size_t index, std::uint8_t value) {
    const unsigned shift = index % 4 * 8;
    auto element = static_cast<std::uint32_t>(table[index / 4]);
    // Only the addressed byte is replaced; the other three in the element keep their values.
    element = (element & ~(0xFFu << shift)) | static_cast<std::uint32_t>(value) << shift;
    table[index / 4] = static_cast<std::int32_t>(element);
}

// The size in bytes, with the four-byte header. An image 10 wide and 3 high has 2 bytes per plane
// row, so it needs 4 + 3 * 4 * 2 = 28 bytes, or 7 elements.
std::size_t ImageSize(std::size_t width, std::size_t height) { return 4 + height * 4 * ((width + 7) / 8); }

bool OnScreen(long long x, long long y) { return x >= 0 && x < pc98::kWidth && y >= 0 && y < pc98::kHeight; }

}  // namespace

void ClearScreen() { ClearScreen(3); }

void ClearScreen(int mode) {
    if (mode < 1 || mode > 3) Illegal();
    Screen& s = pc98::TheScreen();
    // The mode is a pair of bits, 1 for graphics and 2 for text, so 3 clears both.
    if (mode & 1) s.pixels.fill(0);
    if (mode & 2) ClearText(s);
    ++s.version;
}

void SetTextColour(int colour) {
    // The colour affects only cells written later, so nothing visible changes and the version
    // stays.
    if (colour < 0 || colour > 31) Illegal();
    pc98::TheScreen().textColour = colour;
}

void MoveCursor(int row, int column) {
    // Column 81 is refused here; the cursor reaches it only by writing up to the edge.
    if (row < 1 || row > pc98::kWindowRows || column < 1 || column > pc98::kColumns) Illegal();
    Screen& s = pc98::TheScreen();
    s.row = row;
    s.column = column;
}

void WriteText(std::string_view text) {
    Screen& s = pc98::TheScreen();
    Write(s, text);
    ++s.version;
}

void WriteTextLine(std::string_view text) {
    Screen& s = pc98::TheScreen();
    Write(s, text);
    // A full row still waiting to wrap moves down once, not twice: eighty characters and this call
    // end at column 1 of the next row.
    NewLine(s);
    ++s.version;
}

void DrawBox(int x1, int y1, int x2, int y2, int colour) {
    if (colour < 0 || colour > 15) Illegal();
    Screen& s = pc98::TheScreen();
    // The corners may come in either order. From x -10 to 20 the box is cut to 0-20, which is 21
    // pixels a row.
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), pc98::kWidth - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), pc98::kHeight - 1);
    if (left > right || top > bottom) return;  // wholly off the screen
    for (int y = top; y <= bottom; ++y)
        std::fill(&s.Pixel(left, y), &s.Pixel(left, y) + (right - left + 1),
                  static_cast<std::uint8_t>(colour));
    ++s.version;
}

void GetImage(int x1, int y1, int x2, int y2, std::span<std::int32_t> table) {
    // Unlike DrawBox, nothing is clipped: a corner off the screen is an error.
    if (!OnScreen(x1, y1) || !OnScreen(x2, y2)) Illegal();
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const int width = std::max(x1, x2) - left + 1, height = std::max(y1, y2) - top + 1;
    const std::size_t stride = static_cast<std::size_t>(width + 7) / 8;
    // Checked before the first write, so a table that is too small stays unchanged.
    if (ImageSize(width, height) > table.size() * 4) Illegal();

    const Screen& s = pc98::TheScreen();
    SetByteAt(table, 0, static_cast<std::uint8_t>(width));
    SetByteAt(table, 1, static_cast<std::uint8_t>(width >> 8));
    SetByteAt(table, 2, static_cast<std::uint8_t>(height));
    SetByteAt(table, 3, static_cast<std::uint8_t>(height >> 8));
    std::size_t index = 4;
    for (int y = 0; y < height; ++y) {
        for (int plane = 0; plane < 4; ++plane) {
            for (std::size_t byte = 0; byte < stride; ++byte) {
                std::uint8_t bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = static_cast<int>(byte * 8) + bit;
                    // Dots past the width stay zero and are not read from the screen. With width
                    // 10, the second byte of each plane row uses its top two bits only.
                    if (x < width && (s.Pixel(left + x, top + y) >> plane & 1)) bits |= 0x80 >> bit;
                }
                SetByteAt(table, index++, bits);
            }
        }
    }
}

void PutImage(int x, int y, std::span<const std::int32_t> table, int code) {
    if (code < 0 || code > 4) Illegal();
    if (table.size() < 1) Illegal();
    const int width = ByteAt(table, 0) | ByteAt(table, 1) << 8;
    const int height = ByteAt(table, 2) | ByteAt(table, 3) << 8;
    if (width == 0 || height == 0) Illegal();
    if (ImageSize(width, height) > table.size() * 4) Illegal();
    // The image must fit entirely. The far corner is worked out in long long, so a large x cannot
    // overflow. All checks come before drawing, so a refused image leaves the screen as it was.
    if (!OnScreen(x, y) ||
        !OnScreen(static_cast<long long>(x) + width - 1, static_cast<long long>(y) + height - 1))
        Illegal();

    Screen& s = pc98::TheScreen();
    const std::size_t stride = static_cast<std::size_t>(width + 7) / 8;
    std::size_t rowStart = 4;
    for (int row = 0; row < height; ++row, rowStart += 4 * stride) {
        std::uint8_t* line = &s.Pixel(x, y + row);
        for (int column = 0; column < width; ++column) {
            // The byte within plane 0; each further plane is one stride on. For column 9 of a
            // 10-wide image this is rowStart + 1, bit 6, and plane 2 is 4 bytes later.
            const std::size_t byte = rowStart + static_cast<std::size_t>(column) / 8;
            const int bit = 7 - column % 8;
            std::uint8_t colour = 0;
            for (int plane = 0; plane < 4; ++plane)
                colour |=
                    static_cast<std::uint8_t>((ByteAt(table, byte + plane * stride) >> bit & 1) << plane);
            std::uint8_t& pixel = line[column];
            // Both operands are within 0-15, so each result is too. Code 4 applied twice at the
            // same place restores the old pixels.
            switch (code) {
                case 0: pixel = colour; break;
                case 1: pixel = colour ^ 15; break;
                case 2: pixel |= colour; break;
                case 3: pixel &= colour; break;
                case 4: pixel ^= colour; break;
            }
        }
    }
    ++s.version;
}
