// SPDX-License-Identifier: GPL-2.0-or-later
// Draws the padlock of the title screen and writes it as the program's DATA
// lines, the file game/picture/lock_picture.cpp.
//
//   make_picture <out.cpp> [--pgm <preview.pgm> [--scale <n>]]
//
// The lock is drawn as a field of brightness, lit from the upper left, and
// turned into white dots on black by an ordered dither: the picture uses
// colours 0 and 7 only, so every shade is a density of dots. The dots are
// packed as a PlaneImage (width, height, then each row as four planes) and
// followed by 16 zero bytes, 3983 32-bit values in all, six to a DATA line
// from line 150.
//
// The picture, x 0-201, y 0-152:
//   y   0- 12  the shackle's legs, x 21-50 and 149-182
//   y  13- 26  the shackle's bar, the whole width
//   y  27- 35  the collars where the legs enter the body, x 15-50 and 149-184
//   y  36-152  the body, x 15-184, its lower corners rounded
// On the body: the mark BAX cut in at the top, two holes, and the light band
// of the dial windows, cut in four by dark dividers. The dials' digits are
// written over the windows in black, so the windows are near solid white.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kWidth = 202;
constexpr int kHeight = 153;
constexpr int kRowBytes = (kWidth + 7) / 8;
constexpr int kPlanes = 4;
constexpr int kWhite = 7;
constexpr int kTrailingZeroBytes = 16;
constexpr int kFirstLine = 150;
constexpr int kValuesPerLine = 6;

// ---------------------------------------------------------------------------
// Shapes

// A set of picture pixels.
class Mask {
public:
    template <typename Inside>
    explicit Mask(Inside inside) : in_(kWidth * kHeight) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) in_[y * kWidth + x] = inside(x, y);
    }
    bool operator()(int x, int y) const {
        return x >= 0 && x < kWidth && y >= 0 && y < kHeight && in_[y * kWidth + x];
    }

private:
    std::vector<bool> in_;
};

// Where the edge of a shape lies as seen from a pixel inside it: how far the
// nearest pixel outside is, and the direction towards it.
struct Edge {
    double distance;
    double dx, dy;  // unit vector
};

Edge NearestOutside(const Mask& shape, int x, int y, int reach) {
    Edge best{reach + 1.0, 0, 0};
    for (int j = -reach; j <= reach; ++j) {
        for (int i = -reach; i <= reach; ++i) {
            if (shape(x + i, y + j)) continue;
            const double d = std::hypot(i, j);
            if (d < best.distance) best = {d, i / d, j / d};
        }
    }
    return best;
}

double Clamp(double v) { return std::clamp(v, 0.0, 1.0); }

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double vx = bx - ax, vy = by - ay;
    const double t = Clamp(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy));
    return std::hypot(px - ax - t * vx, py - ay - t * vy);
}

struct Segment {
    double ax, ay, bx, by;
};

// Adds the half circle right of (cx, cy) as short segments.
void AddRightArc(std::vector<Segment>& strokes, double cx, double cy, double r) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr int kSteps = 12;
    for (int i = 0; i < kSteps; ++i) {
        const double a0 = -kPi / 2 + kPi * i / kSteps, a1 = -kPi / 2 + kPi * (i + 1) / kSteps;
        strokes.push_back(
            {cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1)});
    }
}

// The strokes of the mark BAX: three letters 15 dots wide and 19 high, three
// dots apart, from (75, 38).
std::vector<Segment> MarkStrokes() {
    std::vector<Segment> s;
    // B
    const double b = 75;
    s.push_back({b + 1.5, 39.5, b + 1.5, 55.5});
    s.push_back({b + 1.5, 39.5, b + 8.5, 39.5});
    AddRightArc(s, b + 8.5, 43.25, 3.75);
    s.push_back({b + 1.5, 47.0, b + 8.5, 47.0});
    s.push_back({b + 8.5, 47.0, b + 9.0, 47.0});
    AddRightArc(s, b + 9.0, 51.25, 4.25);
    s.push_back({b + 1.5, 55.5, b + 9.0, 55.5});
    // A
    const double a = 93;
    s.push_back({a + 7.0, 39.0, a + 1.5, 55.5});
    s.push_back({a + 7.0, 39.0, a + 12.5, 55.5});
    s.push_back({a + 3.8, 49.0, a + 10.2, 49.0});
    // X
    const double x = 111;
    s.push_back({x + 1.5, 39.5, x + 12.5, 55.5});
    s.push_back({x + 12.5, 39.5, x + 1.5, 55.5});
    return s;
}

constexpr double kStrokeHalfWidth = 1.75;
constexpr double kMarkFloor = 0.06;

bool InMark(int x, int y) {
    static const std::vector<Segment> strokes = MarkStrokes();
    for (const Segment& s : strokes) {
        if (SegmentDistance(x, y, s.ax, s.ay, s.bx, s.by) <= kStrokeHalfWidth) return true;
    }
    return false;
}

// The body: x 15-184, y 36-152, its lower corners quarter ellipses from y 124.
bool InBody(int x, int y) {
    if (x < 15 || x > 184 || y < 36 || y > 152) return false;
    constexpr double kCornerTop = 124, kCornerWide = 22, kCornerHigh = 29.5;
    if (y <= kCornerTop) return true;
    const double v = (y - kCornerTop) / kCornerHigh;
    const double inset = kCornerWide * (1 - std::sqrt(std::max(0.0, 1 - v * v)));
    return x >= 15 + inset - 0.5 && x <= 184 - inset + 0.5;
}

// The holes: two round holes side by side, y 74-85.
struct Hole {
    double cx, cy, rx, ry;
};
constexpr std::array<Hole, 2> kHoles{{{83.0, 79.5, 9.9, 6.4}, {110.0, 79.5, 7.9, 6.4}}};

bool InHole(const Hole& h, int x, int y) {
    const double u = (x - h.cx) / h.rx, v = (y - h.cy) / h.ry;
    return u * u + v * v <= 1;
}

// The band of the dial windows: an oval x 38-165, y 97-145, its sides
// straight from y 110 to 120, fuller below than above.
constexpr double kBandLeft = 37.5, kBandRight = 165.5;
constexpr double kBandMiddle = (kBandLeft + kBandRight) / 2;
constexpr double kBandHalf = (kBandRight - kBandLeft) / 2;
constexpr double kBandTop = 96.5, kBandBottom = 145.5;
constexpr double kBandWaistTop = 110, kBandWaistBottom = 120;

constexpr double kBandRoundness = 2.4;  // 2 rounds its top and bottom as ellipses; more squares them

bool InBand(int x, int y) {
    if (y < kBandTop || y > kBandBottom) return false;
    double v = 0;
    if (y < kBandWaistTop) v = (kBandWaistTop - y) / (kBandWaistTop - kBandTop);
    if (y > kBandWaistBottom) v = (y - kBandWaistBottom) / (kBandBottom - kBandWaistBottom);
    const double h = kBandHalf * std::pow(std::max(0.0, 1 - std::pow(v, kBandRoundness)), 1 / kBandRoundness);
    return std::abs(x - kBandMiddle) <= h;
}

// Where the dials' wheels are at their brightest.
constexpr double kWheelsLitTop = 109.5, kWheelsLitBottom = 129.5;

// The dividers between the windows: dark columns through the band.
constexpr std::array<int, 3> kDividers{66, 100, 132};
constexpr int kDividerTop = 97, kDividerBottom = 145;

// ---------------------------------------------------------------------------
// Shading. Light falls from the upper left and a little from the front.

constexpr double kLightX = -0.55, kLightY = -0.45;

// A cylinder seen side on, t running 0-1 across it, lit from `side`
// (negative: from the left or top).
double Cylinder(double t, double side) {
    const double s = 2 * t - 1;  // the surface normal's sideways part
    const double c = std::sqrt(std::max(0.0, 1 - s * s));
    const double lz = std::sqrt(1 - side * side);
    const double diffuse = std::max(0.0, s * side + c * lz);
    const double highlight = std::pow(diffuse, 16);
    return Clamp(0.36 + 0.4 * diffuse * diffuse + 0.3 * highlight);
}

constexpr double kRodLight = -0.4;

double Across(int v, int first, int last) { return (v - first + 0.5) / (last - first + 1); }

// The brightness of every pixel, 0-1.
std::vector<double> Shade() {
    std::vector<double> field(kWidth * kHeight, 0.0);
    auto at = [&](int x, int y) -> double& { return field[y * kWidth + x]; };

    // The legs fade into the dark at the top of the picture.
    for (int y = 0; y <= 12; ++y) {
        const double fade = 0.55 + 0.45 * Clamp(y / 7.0);
        for (int x = 21; x <= 50; ++x) at(x, y) = fade * Cylinder(Across(x, 21, 50), kRodLight);
        for (int x = 149; x <= 182; ++x) at(x, y) = fade * Cylinder(Across(x, 149, 182), kRodLight);
    }
    // The bar: a rod lying across the picture. Even its shaded side keeps
    // some dots in every column, for the opening lock slides a piece of it.
    for (int y = 13; y <= 26; ++y) {
        const double b = Cylinder(Across(y, 13, 26), kRodLight);
        for (int x = 0; x < kWidth; ++x) at(x, y) = b;
    }
    // The collars: short, wider, a little duller than the legs.
    for (int y = 27; y <= 35; ++y) {
        const double dim = y == 27 ? 0.6 : 0.95;  // in the bar's shadow
        for (int x = 15; x <= 50; ++x) at(x, y) = dim * Cylinder(Across(x, 15, 50), kRodLight);
        for (int x = 149; x <= 184; ++x) at(x, y) = dim * Cylinder(Across(x, 149, 184), kRodLight);
    }

    // The body: a face curving gently round to the sides, with bevelled
    // edges, the lit ones to the upper left.
    const Mask body(InBody);
    for (int y = 36; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!body(x, y)) continue;
            const double u = (x - 15) / 169.0, v = (y - 36) / 116.0;
            double b = 0.30 + 0.28 * Cylinder(0.15 + 0.7 * u, -0.5) - 0.10 * v;
            const Edge e = NearestOutside(body, x, y, 4);
            if (e.distance <= 4) {
                const double facing = e.dx * kLightX + e.dy * kLightY;  // > 0: faces the light
                const double w = 1 - (e.distance - 1) / 4;
                b = facing > 0 ? b + (0.8 - b) * w * Clamp(facing * 1.6)
                               : b - (b - 0.10) * w * Clamp(-facing * 1.6);
            }
            at(x, y) = b;
        }
    }

    // Hollows cut into the face, too deep and narrow for the light to reach:
    // the letters of the mark, with a few dots of their floor, and the holes.
    const Mask mark(InMark);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (mark(x, y)) at(x, y) = kMarkFloor;
            for (const Hole& h : kHoles)
                if (InHole(h, x, y)) at(x, y) = 0;
        }
    }

    // The band: the dials, wheels turning about a line across the lock, seen
    // through a window sunk into the face, its upper left wall in shade. The
    // wheels are brightest where their digits show, y 110-129, and turn away
    // into the shade above and below.
    const Mask band(InBand);
    const Mask outsideBand([&](int x, int y) { return !band(x, y); });
    for (int y = 0; y < kHeight; ++y) {
        const double off = y < kWheelsLitTop      ? (kWheelsLitTop - y) / (kWheelsLitTop - kBandTop)
                           : y > kWheelsLitBottom ? (y - kWheelsLitBottom) / (kBandBottom - kWheelsLitBottom)
                                                  : 0.0;
        double wheel = 0.40 + 0.58 * std::cos(Clamp(off) * 1.3);
        // The wheels' rims are ribbed for the thumb.
        if (off > 0.15 && (y % 3) == 0) wheel *= 0.55;
        for (int x = 0; x < kWidth; ++x) {
            if (!band(x, y)) {
                // A groove runs round the window.
                if (body(x, y) && NearestOutside(outsideBand, x, y, 2).distance <= 2) at(x, y) *= 0.4;
                continue;
            }
            const Edge e = NearestOutside(band, x, y, 3);
            const double facing = Clamp(e.dx * kLightX + e.dy * kLightY);
            const double near = Clamp(1 - (e.distance - 1) / 2.5);
            at(x, y) = wheel * (1 - 0.5 * facing * near);
        }
    }
    // The dividers: the dark gaps between the wheels, the wheels' sides
    // beside them in shade.
    for (int x : kDividers) {
        for (int y = kDividerTop; y <= kDividerBottom; ++y) {
            if (band(x, y)) {
                at(x - 1, y) *= 0.55;
                at(x + 1, y) *= 0.75;
            }
            at(x, y) = 0;
        }
    }
    return field;
}

// ---------------------------------------------------------------------------
// Dots

// The 8 x 8 ordered dither matrix.
constexpr std::array<std::array<int, 8>, 8> kBayer{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// The top row of the legs left of x 160 is a few loose dots set by hand.
constexpr int kTopRowSetWidth = 160;
constexpr std::array<int, 9> kTopRowDots{29, 32, 39, 46, 48, 150, 152, 154, 157};

// Colour numbers, kWidth * kHeight.
std::vector<std::uint8_t> Dither(const std::vector<double>& field) {
    std::vector<std::uint8_t> colour(kWidth * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double threshold = (kBayer[y % 8][x % 8] + 0.5) / 64;
            colour[y * kWidth + x] = field[y * kWidth + x] > threshold ? kWhite : 0;
        }
    }
    for (int x = 0; x < kTopRowSetWidth; ++x) colour[x] = 0;
    for (int x : kTopRowDots) colour[x] = kWhite;
    return colour;
}

// The PlaneImage and the zero bytes after it.
std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& colour) {
    std::vector<std::uint8_t> bytes{kWidth & 0xFF, kWidth >> 8, kHeight & 0xFF, kHeight >> 8};
    for (int y = 0; y < kHeight; ++y) {
        for (int plane = 0; plane < kPlanes; ++plane) {
            for (int i = 0; i < kRowBytes; ++i) {
                std::uint8_t byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = i * 8 + bit;
                    if (x < kWidth && (colour[y * kWidth + x] >> plane & 1)) byte |= 0x80 >> bit;
                }
                bytes.push_back(byte);
            }
        }
    }
    bytes.insert(bytes.end(), kTrailingZeroBytes, 0);
    return bytes;
}

// ---------------------------------------------------------------------------
// The DATA lines

std::vector<std::int32_t> Values(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int32_t> values;
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const std::uint32_t v = bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                static_cast<std::uint32_t>(bytes[i + 3]) << 24;
        values.push_back(static_cast<std::int32_t>(v));
    }
    return values;
}

// As the BASIC lists a DATA line: each number with a blank after it and a
// blank (or its minus sign) before it, comma separated.
std::string DataLine(int number, const std::int32_t* values, int count) {
    std::string line = std::to_string(number) + " DATA ";
    for (int i = 0; i < count; ++i) {
        if (i > 0) line += ',';
        if (values[i] >= 0) line += ' ';
        line += std::to_string(values[i]);
        if (i + 1 < count) line += ' ';
    }
    return line;
}

std::string Source(const std::vector<std::int32_t>& values) {
    std::ostringstream out;
    out << "// SPDX-License-Identifier: GPL-2.0-or-later\n"
           "// The lock picture of the title screen, as the program's DATA lines: a\n"
           "// PlaneImage of "
        << kWidth << " x " << kHeight << " dots and " << kTrailingZeroBytes << " zero bytes, as "
        << values.size()
        << " 32-bit values.\n"
           "// Generated by tools/make_picture.cpp; do not edit by hand.\n"
           "#include \"game/lock.h\"\n"
           "\n"
           "const char LockPicture[] = R\"(";
    const int count = static_cast<int>(values.size());
    for (int i = 0, number = kFirstLine; i < count; i += kValuesPerLine, ++number) {
        out << DataLine(number, values.data() + i, std::min(kValuesPerLine, count - i)) << '\n';
    }
    out << ")\";\n";
    return out.str();
}

// A grey preview, `scale` screen dots to a picture dot.
std::string Preview(const std::vector<std::uint8_t>& colour, int scale) {
    std::string out =
        "P5\n" + std::to_string(kWidth * scale) + " " + std::to_string(kHeight * scale) + "\n255\n";
    for (int y = 0; y < kHeight * scale; ++y)
        for (int x = 0; x < kWidth * scale; ++x)
            out += colour[(y / scale) * kWidth + x / scale] ? '\xFF' : '\x00';
    return out;
}

bool WriteFile(const std::string& path, std::string_view text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
    std::string outPath, pgmPath;
    int scale = 4;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--pgm" && i + 1 < argc) {
            pgmPath = argv[++i];
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::clamp(std::atoi(argv[++i]), 1, 16);
        } else if (outPath.empty() && !arg.starts_with("--")) {
            outPath = arg;
        } else {
            outPath.clear();
            break;
        }
    }
    if (outPath.empty()) {
        std::cerr << "usage: make_picture <out.cpp> [--pgm <preview.pgm> [--scale <n>]]\n";
        return 2;
    }
    const std::vector<std::uint8_t> colour = Dither(Shade());
    if (!WriteFile(outPath, Source(Values(Pack(colour))))) {
        std::cerr << "make_picture: cannot write " << outPath << '\n';
        return 1;
    }
    if (!pgmPath.empty() && !WriteFile(pgmPath, Preview(colour, scale))) {
        std::cerr << "make_picture: cannot write " << pgmPath << '\n';
        return 1;
    }
    return 0;
}
