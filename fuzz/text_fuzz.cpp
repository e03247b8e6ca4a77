// SPDX-License-Identifier: GPL-2.0-or-later
// The text services with any Shift-JIS bytes, cursor positions and colours.
// Whatever is written, the cursor stays on the screen, no half of a two-byte
// character is left without its other half, the console's last row is never
// touched, and the screen can always be composed.
#include "fuzz/fuzz_host.h"
#include "pc98/screen.h"

#include <vector>

namespace {

using pc98::Cell;
using pc98::CellKind;

void CheckCursor(const pc98::Screen& s) {
    if (s.row < 1 || s.row > pc98::kWindowRows) fuzz::Broken("the cursor left the window's rows");
    if (s.column < 1 || s.column > pc98::kColumns + 1) fuzz::Broken("the cursor left the window's columns");
    if (s.textColour < 0 || s.textColour > 31) fuzz::Broken("a colour out of range was taken");
}

void CheckCells(const pc98::Screen& s) {
    for (int row = 1; row <= pc98::kRows; ++row) {
        for (int column = 1; column <= pc98::kColumns; ++column) {
            const Cell& cell = s.At(row, column);
            if (row == pc98::kRows && !(cell == Cell{})) fuzz::Broken("the function-key row was written");
            if (cell.kind == CellKind::Single && cell.code > 0xFF)
                fuzz::Broken("a single cell with two bytes");
            if (cell.kind == CellKind::Left &&
                (column == pc98::kColumns || s.At(row, column + 1).kind != CellKind::Right ||
                 s.At(row, column + 1).code != cell.code || s.At(row, column + 1).colour != cell.colour))
                fuzz::Broken("a left half without its right half");
            if (cell.kind == CellKind::Right &&
                (column == 1 || s.At(row, column - 1).kind != CellKind::Left ||
                 s.At(row, column - 1).code != cell.code))
                fuzz::Broken("a right half without its left half");
            if (cell.kind != CellKind::Single &&
                !(pc98::IsLeadByte(static_cast<std::uint8_t>(cell.code >> 8)) &&
                  pc98::IsTrailByte(static_cast<std::uint8_t>(cell.code & 0xFF))))
                fuzz::Broken("a two-byte cell that is no Shift-JIS pair");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzHost& host = fuzz::FuzzHost::Fresh();
    pc98::Screen& s = pc98::TheScreen();
    fuzz::Input in(data, size);
    while (!in.Empty()) {
        const int op = in.Byte() % 7;
        // A refused call reports and ends the run; the next call starts over
        // from the screen as it was, as a new run of the program would.
        switch (op) {
            case 0: {
                const int row = in.Int(), column = in.Int();
                const bool inRange =
                    row >= 1 && row <= pc98::kWindowRows && column >= 1 && column <= pc98::kColumns;
                if (host.Run([&] { MoveCursor(row, column); }) != inRange) fuzz::Broken("MoveCursor's range");
                if (inRange && (s.row != row || s.column != column))
                    fuzz::Broken("MoveCursor went elsewhere");
                break;
            }
            case 1: {
                const std::string_view text = in.Bytes(255);
                if (!host.Run([&] { WriteText(text); })) fuzz::Broken("WriteText refused text");
                break;
            }
            case 2: {
                const std::string_view text = in.Bytes(255);
                if (!host.Run([&] { WriteTextLine(text); })) fuzz::Broken("WriteTextLine refused text");
                if (s.column != 1) fuzz::Broken("WriteTextLine left the cursor mid-row");
                break;
            }
            case 3: {
                const int colour = in.Int();
                if (host.Run([&] { SetTextColour(colour); }) != (colour >= 0 && colour <= 31))
                    fuzz::Broken("SetTextColour's range");
                break;
            }
            case 4: {
                const int mode = in.SignedByte();
                if (host.Run([&] { ClearScreen(mode); }) != (mode >= 1 && mode <= 3))
                    fuzz::Broken("ClearScreen's modes");
                break;
            }
            case 5:
                if (!host.Run([] { ClearScreen(); })) fuzz::Broken("ClearScreen refused");
                break;
            case 6:
                // A cursor set behind the services' backs, as a stray write would.
                s.row = in.Int();
                s.column = in.Int();
                if (!host.Run([&] { WriteText(in.Bytes(4)); })) fuzz::Broken("WriteText refused text");
                break;
        }
        CheckCursor(s);
    }
    CheckCells(s);
    // The text layer alone: the graphics under it are the image target's.
    s.graphicsOn = false;
    static std::vector<std::uint32_t> picture(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pc98::Compose(s, picture);
    return 0;
}
