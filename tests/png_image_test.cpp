// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures as PNG files: every dot and its alpha back as written, a whole
// file that viewers take, and a write that fails saying why in one line.

#include "host/desktop/png_image.h"
#include "support/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Three by two dots, each channel of each dot a value of its own, the
// alpha from transparent to opaque.
const std::vector<std::uint32_t> kDots = {
    0x00102030, 0x40415263, 0x80FF0708, 0xC0090A0B, 0xFE7F8081, 0xFFC3D4E5,
};

TEST(PngImage, EveryDotComesBackAsWrittenWithItsAlphaOrOpaque) {
    const TempFolder folder;
    for (const bax::PngAlpha alpha : {bax::PngAlpha::Kept, bax::PngAlpha::Opaque}) {
        SCOPED_TRACE(alpha == bax::PngAlpha::Kept ? "kept" : "opaque");
        const std::string path = folder / "dots.png";
        std::string error;
        ASSERT_TRUE(bax::WritePngFile(path, 3, 2, kDots, alpha, error)) << error;
        int width = 0, height = 0;
        std::vector<std::uint32_t> read;
        ASSERT_TRUE(bax::ReadPngFile(path, width, height, read, error)) << error;
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        std::vector<std::uint32_t> expected = kDots;
        if (alpha == bax::PngAlpha::Opaque) {
            for (std::uint32_t& dot : expected) dot |= 0xFF000000u;
        }
        EXPECT_EQ(read, expected);
        // A PNG ends with its IEND chunk, without which some viewers call the file broken.
        const std::string bytes = Contents(path);
        const std::string iend("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
        EXPECT_TRUE(bytes.size() > iend.size() && bytes.ends_with(iend)) << "no IEND at the end";
    }
}

TEST(PngImage, ASizeThatDoesNotMatchThePixelsIsRefusedAndNothingWritten) {
    struct Case {
        int width, height;
        std::size_t pixels;
        bool written;
    };
    const Case cases[] = {
        {1, 1, 1, true},  {1, 3, 3, true},  {3, 1, 3, true},  {2, 2, 3, false},   {2, 2, 5, false},
        {0, 0, 0, false}, {0, 3, 0, false}, {3, 0, 0, false}, {-1, -2, 2, false},  // a product that wraps
                                                                                   // round to the count
    };
    const TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::vector<std::uint32_t> pixels(c.pixels, 0xFF808080u);
        std::string error;
        const std::string path = folder / "size.png";
        EXPECT_EQ(bax::WritePngFile(path, c.width, c.height, pixels, bax::PngAlpha::Opaque, error),
                  c.written);
        if (!c.written) {
            EXPECT_NE(error.find("size"), std::string::npos) << error;
            EXPECT_EQ(Contents(path), "");
        }
    }
}

TEST(PngImage, AWriteThatFailsSaysWhyAndPrintsNothing) {
    const TempFolder folder;
    const std::string path = folder / "taken.png";
    Write(path, "");
    // A stream that takes no bytes: libpng's own reason comes back.
    std::FILE* readOnly = std::fopen(path.c_str(), "rb");
    ASSERT_NE(readOnly, nullptr);
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(bax::WritePng(readOnly, 3, 2, kDots, bax::PngAlpha::Kept, error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(error, "Write Error");
    std::fclose(readOnly);

    // A full disk: the few bytes of a small picture fit the stream's buffer,
    // and the system's reason comes when they are flushed.
    std::FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full here";
    error.clear();
    EXPECT_FALSE(bax::WritePng(full, 3, 2, kDots, bax::PngAlpha::Kept, error));
    EXPECT_EQ(error, std::strerror(ENOSPC));
    std::fclose(full);
}

}  // namespace
