// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "pc98/data.h"
#include "pc98/end.h"
#include "pc98/screen.h"
#include "pc98/text.h"

#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

// While the lock picture is read from the program's DATA, a pair of brackets
// closes in on the title, one step and one click for every 500 values.
void ShowTitle() {
    std::vector<std::int32_t> PictureBuffer;
    try {
        PictureBuffer.resize(3983);
    } catch (const std::bad_alloc&) {
        pc98::Fail(pc98::Error::OutOfMemory);
    }
    const float C = 32;
    const float R = 12;
    MoveCursor(ToInteger(R), ToInteger(C));
    WriteTextLine(" \x81\x6d  \x82\x61 \x82\x60 \x82\x77  \x81\x6e ");  // " ［  Ｂ Ａ Ｘ  ］ "
    MoveCursor(ToInteger(R + 2), ToInteger(C));
    WriteTextLine("     Ver.1.00     ");
    MoveCursor(ToInteger(R + 3), ToInteger(C));
    WriteTextLine("QUIMBEL & ZEPH-lab");
    for (float I = 0; I <= 3982; ++I) {
        if (ToInteger(I) % 500 == 0) {
            const float Q = std::floor(I / 500);
            Click();
            MoveCursor(ToInteger(R), ToInteger(Q - 1 + C));
            WriteTextLine(" \x81\x6d");  // " ［"
            MoveCursor(ToInteger(R), ToInteger(16 - Q + C));
            WriteTextLine("\x81\x6e");  // "］"
        }
        const std::int32_t V = ReadDataValue();
        PictureBuffer[static_cast<std::size_t>(ToInteger(I))] = V;
    }
    ClearScreen(2);
    PutImage(218, 112, PictureBuffer, 4);
}
