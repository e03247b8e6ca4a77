// SPDX-License-Identifier: GPL-2.0-or-later
// The graphics services with any rectangles, tables and combine codes. A call
// either does its work or is refused; none reads or writes outside the screen
// or the table it is given, an image taken and put back where it came from
// leaves the screen as it was, and every pixel stays a colour number 0-15.
#include "fuzz/fuzz_host.h"
#include "pc98/screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool OnScreen(int x, int y) { return x >= 0 && x < pc98::kWidth && y >= 0 && y < pc98::kHeight; }

std::size_t TableBytes(long long width, long long height) {
    return static_cast<std::size_t>(4 + height * 4 * ((width + 7) / 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzHost& host = fuzz::FuzzHost::Fresh();
    pc98::Screen& s = pc98::TheScreen();
    fuzz::Input in(data, size);
    // Tables are exactly as long as asked, so that one element too far is seen.
    std::vector<std::int32_t> table;
    while (!in.Empty()) {
        switch (in.Byte() % 4) {
            case 0: {
                const int x1 = in.Int(), y1 = in.Int(), x2 = in.Int(), y2 = in.Int();
                const int colour = in.SignedByte();
                if (host.Run([&] { DrawBox(x1, y1, x2, y2, colour); }) != (colour >= 0 && colour <= 15))
                    fuzz::Broken("DrawBox's colours");
                break;
            }
            case 1: {
                const int x1 = in.Int(), y1 = in.Int(), x2 = in.Int(), y2 = in.Int();
                table.assign(in.Byte() | static_cast<std::size_t>(in.Byte() & 0x7F) << 8, 0x5A5A5A5A);
                const auto before = s.pixels;
                const bool fits =
                    OnScreen(x1, y1) && OnScreen(x2, y2) &&
                    TableBytes(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1) <= table.size() * 4;
                if (host.Run([&] { GetImage(x1, y1, x2, y2, table); }) != fits)
                    fuzz::Broken("GetImage's limits");
                if (s.pixels != before) fuzz::Broken("GetImage changed the screen");
                if (!fits) break;
                const int width = table[0] & 0xFFFF, height = table[0] >> 16 & 0xFFFF;
                if (width != std::abs(x2 - x1) + 1 || height != std::abs(y2 - y1) + 1)
                    fuzz::Broken("the image's size words are wrong");
                const int code = in.Byte() % 2 == 0 ? 0 : 3;  // set, or and with itself: both change nothing
                if (!host.Run([&] { PutImage(std::min(x1, x2), std::min(y1, y2), table, code); }))
                    fuzz::Broken("an image just taken cannot be put back");
                if (s.pixels != before)
                    fuzz::Broken("an image put back where it came from changed the screen");
                break;
            }
            case 2: {
                const int x = in.Int(), y = in.Int();
                const int code = in.SignedByte();
                // A table of the input's bytes, header and all, exactly as long as it says.
                table.assign(in.Byte() | static_cast<std::size_t>(in.Byte() & 0x7F) << 8, 0);
                const std::size_t bytes =
                    std::min(table.size() * 4, static_cast<std::size_t>(in.Byte()) * 8 + 4);
                for (std::size_t i = 0; i < bytes; ++i)
                    table[i / 4] =
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(table[i / 4]) |
                                                  static_cast<std::uint32_t>(in.Byte()) << (i % 4 * 8));
                host.Run([&] { PutImage(x, y, table, code); });
                break;
            }
            case 3: {
                // The services must not care where a table comes from: an
                // image of the screen put back elsewhere with any code.
                const int x = in.Int(), y = in.Int();
                const int code = in.SignedByte();
                if (!table.empty()) host.Run([&] { PutImage(x, y, table, code); });
                break;
            }
        }
    }
    for (const std::uint8_t pixel : s.pixels)
        if (pixel > 15) fuzz::Broken("a pixel that is no colour number");
    return 0;
}
