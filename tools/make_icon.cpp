// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the program's icon from the lock picture of the title screen.
//
//   make_icon <folder> <size>...      writes <folder>/<size>/bax.png for each size
//   make_icon --table <file> <size>   writes the icon of that size as a C++ table,
//                                     the window's icon compiled into the program
//   make_icon --ico <file> <size>...  writes one Windows icon file holding every size
//
// The picture is read from the program's own DATA table and drawn by the
// machine onto its screen, as the title does; the icon is that picture on a
// square of the monitor's black with rounded corners. The picture's dots are
// a dither of white on black, so each icon pixel takes the average light of
// the dots it covers (in linear light, as the eye adds up fine dots), which
// brings the lock's shading back as greys at every size.

#include "game/lock.h"
#include "host/desktop/png_image.h"
#include "pc98/clock.h"
#include "pc98/data.h"
#include "pc98/host.h"
#include "pc98/machine.h"
#include "pc98/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPictureValues = 3983;

// The machine's services want a host only to report an error.
class ToolHost final : public pc98::Host {
public:
    double Now() override { return 0; }
    pc98::TimeOfDay Clock() override { return {}; }
    void Wait(double) override {}
    [[noreturn]] void Exit(int status) override { std::exit(status == 0 ? 0 : 1); }
};

struct Picture {
    int width = 0, height = 0;
    std::vector<double> light;  // linear light of each dot, 0-1, rows top to bottom
};

double Linear(std::uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t Encoded(double linear) {
    const double l = std::clamp(linear, 0.0, 1.0);
    const double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(c * 255));
}

// The lock as the screen shows it: read from DATA, put at the screen's corner
// and composed, then cut out at the picture's own size.
Picture LockAsShown() {
    pc98::RestoreData(LockPicture);
    std::vector<std::int32_t> table(kPictureValues);
    for (std::int32_t& value : table) value = ReadDataValue();
    PutImage(0, 0, table, 0);
    std::vector<std::uint32_t> screen(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pc98::Compose(pc98::TheScreen(), screen);

    Picture picture;
    picture.width = static_cast<int>(static_cast<std::uint32_t>(table[0]) & 0xFFFF);
    picture.height = static_cast<int>(static_cast<std::uint32_t>(table[0]) >> 16);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t rgb = screen[static_cast<std::size_t>(y) * pc98::kWidth + x];
            // The picture is grey (colours 0 and 7); the green channel stands for all.
            picture.light.push_back(Linear(static_cast<std::uint8_t>(rgb >> 8)));
        }
    }
    return picture;
}

// The average light of the picture over [x0, x1) x [y0, y1), in dots.
double AverageLight(const Picture& p, double x0, double y0, double x1, double y1) {
    double sum = 0, area = 0;
    for (int y = static_cast<int>(std::floor(y0)); y < std::ceil(y1); ++y) {
        const double h = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
        for (int x = static_cast<int>(std::floor(x0)); x < std::ceil(x1); ++x) {
            const double w = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
            const bool inside = x >= 0 && x < p.width && y >= 0 && y < p.height;
            sum += w * h * (inside ? p.light[static_cast<std::size_t>(y) * p.width + x] : 0.0);
            area += w * h;
        }
    }
    return area > 0 ? sum / area : 0;
}

// How much of the pixel (x, y) lies inside a square of `size` with corners
// rounded to `radius`, by 4 x 4 samples.
double Coverage(int x, int y, int size, double radius) {
    int inside = 0;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const double px = x + (i + 0.5) / 4, py = y + (j + 0.5) / 4;
            const double cx = std::clamp(px, radius, size - radius);
            const double cy = std::clamp(py, radius, size - radius);
            if (std::hypot(px - cx, py - cy) <= radius) ++inside;
        }
    }
    return inside / 16.0;
}

std::vector<std::uint32_t> Icon(const Picture& picture, int size) {
    // The lock spans all but a sixteenth on either side, centred. Where
    // the icon has room for the picture's dots, it shows them whole, each
    // as a square of whole pixels, as sharp as on the screen.
    double scale = (size - size / 8.0) / picture.width;
    if (scale >= 1) scale = std::floor(scale);
    const double margin = std::round((size - picture.width * scale) / 2);
    const double top = std::round((size - picture.height * scale) / 2);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double light = AverageLight(picture, (x - margin) / scale, (y - top) / scale,
                                              (x + 1 - margin) / scale, (y + 1 - top) / scale);
            const std::uint32_t grey = Encoded(light);
            const auto alpha =
                static_cast<std::uint32_t>(std::lround(Coverage(x, y, size, size / 8.0) * 255));
            pixels[static_cast<std::size_t>(y) * size + x] = alpha << 24 | grey << 16 | grey << 8 | grey;
        }
    }
    return pixels;
}

int SizeOf(const char* text) {
    const int size = std::atoi(text);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "make_icon: %s is no icon size (16 to 1024)\n", text);
        std::exit(2);
    }
    return size;
}

// The icon as a table of 0xAARRGGBB pixels, for the window of a program that
// may run without its installed icons.
int WriteTable(const Picture& picture, const char* path, int size) {
    const std::vector<std::uint32_t> pixels = Icon(picture, size);
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", path);
        return 1;
    }
    std::fprintf(out,
                 "// SPDX-License-Identifier: GPL-2.0-or-later\n"
                 "// Generated by tools/make_icon.cpp from the lock picture: do not edit.\n"
                 "#include \"host/desktop/window_icon.h\"\n\n"
                 "namespace bax {\n\n"
                 "extern const int kWindowIconSize = %d;\n"
                 "extern const std::uint32_t kWindowIcon[%d * %d] = {\n",
                 size, size, size);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        std::fprintf(out, "0x%08X,%s", pixels[i], i % 8 == 7 ? "\n" : " ");
    std::fprintf(out, "};\n\n}  // namespace bax\n");
    const bool written = std::ferror(out) == 0;
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// The icon at `size` as the bytes of a PNG file.
bool PngBytes(const Picture& picture, int size, std::string& bytes, std::string& error) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) {
        error = "no temporary file";
        return false;
    }
    bool written = bax::WritePng(file, size, size, Icon(picture, size), bax::PngAlpha::Kept, error);
    std::rewind(file);
    char buffer[4096];
    for (std::size_t n; written && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    std::fclose(file);
    return written;
}

void Little(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A Windows icon file: a directory of images, each a whole PNG file, which
// every Windows since Vista reads at every size. Sizes up to 256 only.
int WriteIco(const Picture& picture, const char* path, const std::vector<int>& sizes) {
    std::vector<std::string> images;
    for (const int size : sizes) {
        std::string bytes, error;
        if (size > 256 || !PngBytes(picture, size, bytes, error)) {
            std::fprintf(stderr, "make_icon: cannot put a %d-pixel icon in an icon file (%s)\n", size,
                         size > 256 ? "256 at most" : error.c_str());
            return 1;
        }
        images.push_back(std::move(bytes));
    }
    std::string out;
    Little(out, 0, 2);  // reserved
    Little(out, 1, 2);  // an icon, not a cursor
    Little(out, static_cast<std::uint32_t>(images.size()), 2);
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = sizes[i];
        Little(out, size >= 256 ? 0 : size, 1);  // 0 stands for 256
        Little(out, size >= 256 ? 0 : size, 1);
        Little(out, 0, 1);   // no palette
        Little(out, 0, 1);   // reserved
        Little(out, 1, 2);   // planes
        Little(out, 32, 2);  // bits a pixel
        Little(out, static_cast<std::uint32_t>(images[i].size()), 4);
        Little(out, offset, 4);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const std::string& image : images) out += image;
    std::FILE* file = std::fopen(path, "wb");
    const bool written = file != nullptr && std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool table = argc == 4 && std::string(argv[1]) == "--table";
    const bool ico = argc >= 4 && std::string(argv[1]) == "--ico";
    if (argc < 3 || (std::string(argv[1]) == "--table" && !table) ||
        (std::string(argv[1]) == "--ico" && !ico)) {
        std::fprintf(stderr,
                     "usage: make_icon <folder> <size>...\n"
                     "       make_icon --table <file> <size>\n"
                     "       make_icon --ico <file> <size>...\n");
        return 2;
    }
    ToolHost host;
    pc98::AttachHost(host);
    pc98::SetPaced(false);
    pc98::ResetMachine();
    const Picture picture = LockAsShown();
    if (table) return WriteTable(picture, argv[2], SizeOf(argv[3]));
    if (ico) {
        std::vector<int> sizes;
        for (int i = 3; i < argc; ++i) sizes.push_back(SizeOf(argv[i]));
        return WriteIco(picture, argv[2], sizes);
    }

    for (int i = 2; i < argc; ++i) {
        const int size = SizeOf(argv[i]);
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / std::to_string(size);
        std::error_code made;
        std::filesystem::create_directories(folder, made);
        const std::string path = (folder / "bax.png").string();
        std::string error;
        if (!bax::WritePngFile(path, size, size, Icon(picture, size), bax::PngAlpha::Kept, error)) {
            std::fprintf(stderr, "make_icon: cannot write %s (%s)\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
