// SPDX-License-Identifier: GPL-2.0-or-later
// What the window should show, as the machine itself draws it: the lock
// picture from the program's own DATA table at its place on an empty screen,
// and the text glyphs the end-to-end tests look for.
//
//   e2e_reference PICTURE.ppm   writes the 640 x 400 screen with the picture,
//                               and prints the glyphs on stdout, one a line:
//                               "<name> <16 rows in hex, bit 15 the leftmost dot>"

#include "game/lock.h"
#include "pc98/clock.h"
#include "pc98/data.h"
#include "pc98/host.h"
#include "pc98/machine.h"
#include "pc98/screen.h"
#include "pc98/text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The screen services want no host, but the machine asks for one when reset.
class NoHost final : public pc98::Host {
public:
    double Now() override { return 0; }
    pc98::TimeOfDay Clock() override { return {}; }
    void Wait(double) override {}
    [[noreturn]] void Exit(int status) override { std::exit(status); }
};

std::uint16_t CodeOf(const std::string& fullWidth) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(fullWidth[0]) << 8 |
                                      static_cast<std::uint8_t>(fullWidth[1]));
}

void PrintGlyph(const char* name, std::uint16_t code) {
    std::printf("%s", name);
    for (std::uint16_t row : pc98::Glyph(code, true)) std::printf(" %04x", row);
    std::printf("\n");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PICTURE.ppm\n", argv[0]);
        return 2;
    }
    NoHost host;
    pc98::AttachHost(host);
    pc98::SetPaced(false);
    pc98::ResetMachine();

    // The picture: a PlaneImage of 3983 values, exclusive-ored onto black at (218, 112).
    pc98::RestoreData(LockPicture);
    std::vector<std::int32_t> picture(3983);
    for (std::int32_t& value : picture) value = ReadDataValue();
    PutImage(218, 112, picture, 4);

    std::vector<std::uint32_t> screen(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pc98::Compose(pc98::TheScreen(), screen);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", pc98::kWidth, pc98::kHeight);
    for (std::uint32_t pixel : screen) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                      static_cast<unsigned char>(pixel >> 8),
                                      static_cast<unsigned char>(pixel)};
        std::fwrite(rgb, 1, 3, out);
    }
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }

    // The dial digits and the title's letters, in their full-width forms.
    for (char c : std::string("0123456789BAX")) {
        const std::string name(1, c);
        PrintGlyph(name.c_str(), CodeOf(FullWidthText(name)));
    }
    PrintGlyph("[", 0x816D);  // ［
    PrintGlyph("]", 0x816E);  // ］
    return 0;
}
