// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/png_image.h"

#include "host/core/texts.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace bax {
namespace {

// What libpng reports goes here; its errors leave by longjmp, so the frame
// that calls setjmp holds nothing that needs destroying.
struct Report {
    // A longer message is cut to 199 characters and the terminator.
    char message[200] = "";
};

// Must not return to libpng, which cannot go on after an error. It copies the message into the
// Report given to png_create_write_struct, then jumps to the setjmp in Encode. The "%s" keeps a
// percent sign in the message from being read as a format.
extern "C" void OnPngError(png_structp png, png_const_charp message) {
    auto* report = static_cast<Report*>(png_get_error_ptr(png));
    std::snprintf(report->message, sizeof report->message, "%s", message);
    png_longjmp(png, 1);
}

// Given in place of libpng's own handler, which would print to stderr; a warning does not fail the
// picture.
extern "C" void OnPngWarning(png_structp, png_const_charp) {}

// The vectors behind `rows` belong to WritePng, the caller, so a jump back into this frame skips
// no destructor.
bool Encode(std::FILE* file, int width, int height, int colourType, unsigned char* const* rows,
            Report& report) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &report, OnPngError, OnPngWarning);
    if (png == nullptr) {
        // Only marked here; SaveScreenshot translates the error when it reports it.
        std::snprintf(report.message, sizeof report.message, "%s", N_("out of memory"));
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 when first called; an error in a libpng call below comes back here with
    // another value and takes the cleanup path. `png` and `info` are set before it and not changed
    // until they are destroyed, so they still hold good after a jump.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        if (report.message[0] == 0)
            std::snprintf(report.message, sizeof report.message, "%s", N_("out of memory"));
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Eight bits a channel; the colour type has to agree with the 3 or 4 bytes a pixel that
    // WritePng laid out, or libpng would take the rows for another length.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, const_cast<png_bytepp>(rows));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // stdio may hold the last bytes back, so a full disk can show only at this flush.
    if (std::fflush(file) != 0 || std::ferror(file) != 0) {
        std::snprintf(report.message, sizeof report.message, "%s", std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

bool WritePng(std::FILE* file, int width, int height, std::span<const std::uint32_t> pixels, PngAlpha alpha,
              std::string& error) {
    // The signs are tested before the casts, as a negative int would become a huge size_t. A 2 x 3
    // picture needs exactly 6 pixels.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = N_("the picture's size does not match its pixels");
        return false;
    }
    // Rows follow each other without padding: 640 opaque pixels take 1920 bytes, so row 1 starts
    // at byte 1920.
    const std::size_t channels = alpha == PngAlpha::Kept ? 4 : 3;
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    std::vector<unsigned char> bytes(stride * static_cast<std::size_t>(height));
    std::vector<unsigned char*> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = bytes.data() + y * stride;
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const std::uint32_t p = pixels[y * static_cast<std::size_t>(width) + x];
            unsigned char* out = rows[y] + x * channels;
            // Shifts give PNG's byte order on any machine: 0x80FF4020 becomes FF 40 20, and then
            // 80 when alpha is kept.
            out[0] = static_cast<unsigned char>(p >> 16);
            out[1] = static_cast<unsigned char>(p >> 8);
            out[2] = static_cast<unsigned char>(p);
            if (channels == 4) out[3] = static_cast<unsigned char>(p >> 24);
        }
    }
    Report report;
    const int colourType = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    if (!Encode(file, width, height, colourType, rows.data(), report)) {
        error = report.message;
        return false;
    }
    return true;
}

bool WritePngFile(const std::string& path, int width, int height, std::span<const std::uint32_t> pixels,
                  PngAlpha alpha, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = WritePng(file, width, height, pixels, alpha, error);
    // fclose stands first in the test so that the file is closed whether or not the writing
    // worked; an earlier error is kept rather than replaced by the one from closing.
    if (std::fclose(file) != 0 && written) {
        error = std::strerror(errno);
        return false;
    }
    return written;
}

bool ReadPngFile(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels,
                 std::string& error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    // Asks libpng to convert whatever the file holds to four bytes a pixel. It must be set before
    // PNG_IMAGE_SIZE, which reckons the buffer from it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    // The caller's size and pixels are first touched here, so a failed read leaves them as they
    // were.
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const unsigned char* p = bytes.data() + 4 * i;
        pixels[i] = static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[0]) << 16 |
                    static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    }
    return true;
}

}  // namespace bax
