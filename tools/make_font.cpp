// SPDX-License-Identifier: GPL-2.0-or-later
// make_font <unifont_jp.hex> <out.cpp>
//
// Turns GNU Unifont's Japanese glyphs into the text screen's character
// generator: 8 x 16 glyphs for the single-byte codes and 16 x 16 glyphs for
// every two-byte Shift-JIS code of JIS X 0208, so that the program carries
// its own font and needs no font file at run time.
//
// The character generator is looked up by Shift-JIS code, Unifont by Unicode,
// so each two-byte code goes through the C library's converter on its own.

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct HexGlyph {
    bool wide = false;
    std::array<std::uint16_t, 16> rows{};  // narrow glyphs in the top 8 bits
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool ReadHexFont(const char* path, std::map<std::uint32_t, HexGlyph>& font) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        const std::string bits = line.substr(colon + 1);
        if (bits.size() != 32 && bits.size() != 64) continue;
        std::uint32_t codePoint = 0;
        bool good = true;
        for (std::size_t i = 0; i < colon; ++i) {
            const int d = HexDigit(line[i]);
            if (d < 0) good = false;
            codePoint = codePoint * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
        }
        HexGlyph glyph;
        glyph.wide = bits.size() == 64;
        const std::size_t perRow = glyph.wide ? 4 : 2;
        for (std::size_t row = 0; row < 16 && good; ++row) {
            std::uint32_t value = 0;
            for (std::size_t k = 0; k < perRow; ++k) {
                const int d = HexDigit(bits[row * perRow + k]);
                if (d < 0) good = false;
                value = value * 16 + static_cast<std::uint32_t>(d < 0 ? 0 : d);
            }
            glyph.rows[row] = static_cast<std::uint16_t>(glyph.wide ? value : value << 8);
        }
        if (good) font[codePoint] = glyph;
    }
    return true;
}

// The Unicode character of one Shift-JIS code, or 0 when it has none.
std::uint32_t ToUnicode(iconv_t cd, const std::string& bytes) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string input = bytes;
    char* in = input.data();
    std::size_t inLeft = input.size();
    unsigned char out[16] = {};
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t outLeft = sizeof out;
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return 0;
    if (inLeft != 0 || sizeof out - outLeft != 4) return 0;
    return static_cast<std::uint32_t>(out[0]) | static_cast<std::uint32_t>(out[1]) << 8 |
           static_cast<std::uint32_t>(out[2]) << 16 | static_cast<std::uint32_t>(out[3]) << 24;
}

bool IsLead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsTrail(int b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Unicode's private use area holds the user-defined codes past JIS X 0208.
bool IsPrivateUse(std::uint32_t u) { return u >= 0xE000 && u <= 0xF8FF; }

// Each dot of a narrow glyph's row (in the top 8 bits) doubled in width.
std::uint16_t Stretch(std::uint16_t row) {
    std::uint16_t wide = 0;
    for (int x = 0; x < 8; ++x)
        if (row & (0x8000 >> x)) wide |= static_cast<std::uint16_t>(0xC000 >> (2 * x));
    return wide;
}

std::string Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_font <unifont_jp.hex> <out.cpp>\n");
        return 2;
    }
    std::map<std::uint32_t, HexGlyph> font;
    if (!ReadHexFont(argv[1], font)) {
        std::fprintf(stderr, "make_font: cannot read %s\n", argv[1]);
        return 1;
    }
    iconv_t cd = iconv_open("UTF-32LE", "SHIFT_JIS");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "make_font: the C library cannot convert Shift-JIS\n");
        return 1;
    }

    // Single-byte codes: ASCII, except that the machine's character set has
    // the yen sign at 0x5C and the overline at 0x7E, and half-width katakana.
    std::array<std::array<std::uint8_t, 16>, 256> single{};
    auto narrow = [&](int code, std::uint32_t codePoint) {
        const auto it = font.find(codePoint);
        if (it == font.end() || it->second.wide) {
            std::fprintf(stderr, "make_font: no narrow glyph for U+%04X (code %02X)\n", codePoint, code);
            return false;
        }
        for (int row = 0; row < 16; ++row)
            single[code][row] = static_cast<std::uint8_t>(it->second.rows[row] >> 8);
        return true;
    };
    bool complete = true;
    for (int code = 0x21; code <= 0x7E; ++code) {
        std::uint32_t codePoint = static_cast<std::uint32_t>(code);
        if (code == 0x5C) codePoint = 0x00A5;
        if (code == 0x7E) codePoint = 0x203E;
        complete &= narrow(code, codePoint);
    }
    for (int code = 0xA1; code <= 0xDF; ++code)
        complete &= narrow(code, static_cast<std::uint32_t>(0xFF61 + code - 0xA1));

    // Two-byte codes, in code order, so that a lookup can search them.
    std::vector<std::uint16_t> codes;
    std::vector<std::array<std::uint16_t, 16>> glyphs;
    int missing = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLead(lead)) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (!IsTrail(trail)) continue;
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::uint32_t codePoint = ToUnicode(cd, bytes);
            if (codePoint == 0 || IsPrivateUse(codePoint)) continue;
            const auto it = font.find(codePoint);
            if (it == font.end()) {
                std::fprintf(stderr, "make_font: no glyph for U+%04X (code %02X%02X)\n", codePoint, lead,
                             trail);
                ++missing;
                continue;
            }
            std::array<std::uint16_t, 16> rows = it->second.rows;
            // Some of these (Greek, Cyrillic, many symbols, the box drawing
            // pieces) are narrow in Unifont, but the machine draws every
            // two-byte character full width. Lines have to meet their
            // neighbours, so they are stretched; the rest stand in the middle.
            if (!it->second.wide) {
                const bool line = codePoint == 0x2015 || (codePoint >= 0x2500 && codePoint <= 0x257F);
                for (auto& row : rows) row = line ? Stretch(row) : static_cast<std::uint16_t>(row >> 4);
            }
            codes.push_back(static_cast<std::uint16_t>(lead << 8 | trail));
            glyphs.push_back(rows);
        }
    }
    iconv_close(cd);
    if (!complete || missing > 0 || codes.size() < 6000) {
        std::fprintf(stderr, "make_font: the glyph table would be incomplete (%zu two-byte codes)\n",
                     codes.size());
        return 1;
    }

    std::ostringstream out;
    out << "// SPDX-License-Identifier: GPL-2.0-or-later\n"
           "// Generated by tools/make_font from GNU Unifont's Japanese glyphs. Do not edit.\n"
           "#include <cstdint>\n\n"
           "namespace pc98::font {\n\n"
           "extern const std::uint8_t kSingle[256 * 16];\n"
           "extern const int kWideCount;\n"
           "extern const std::uint16_t kWideCodes[];\n"
           "extern const std::uint16_t kWideGlyphs[];\n\n"
           "// 8 x 16 glyphs of the single-byte codes, 16 rows each, bit 7 leftmost.\n"
           "const std::uint8_t kSingle[256 * 16] = {\n";
    for (int code = 0; code < 256; ++code) {
        out << ' ';
        for (int row = 0; row < 16; ++row) out << ' ' << Hex(single[code][row], 2) << ',';
        out << '\n';
    }
    out << "};\n\n"
           "const int kWideCount = "
        << codes.size()
        << ";\n\n"
           "// The two-byte codes that have a glyph, in ascending order.\n"
           "const std::uint16_t kWideCodes[] = {\n";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        out << (i % 12 == 0 ? " " : "") << ' ' << Hex(codes[i], 4) << ',';
        if (i % 12 == 11 || i + 1 == codes.size()) out << '\n';
    }
    out << "};\n\n"
           "// Their 16 x 16 glyphs, 16 rows each, bit 15 leftmost.\n"
           "const std::uint16_t kWideGlyphs[] = {\n";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        out << ' ';
        for (int row = 0; row < 16; ++row) out << ' ' << Hex(glyphs[i][row], 4) << ',';
        out << '\n';
    }
    out << "};\n\n}  // namespace pc98::font\n";

    const std::filesystem::path target(argv[2]);
    std::error_code ignored;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
    std::ofstream file(target, std::ios::binary);
    file << out.str();
    file.close();
    if (!file) {
        std::fprintf(stderr, "make_font: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
