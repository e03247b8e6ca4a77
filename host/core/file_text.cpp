// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/file_text.h"

#include <cstdint>

namespace bax {
namespace {

// Picks a decoding by the leading byte-order mark: UTF-16 is rebuilt as UTF-8 one code point at a
// time, while other bytes are copied unchecked. FileText strips the mark before FromUtf16 sees the
// bytes, so units are counted from offset 0. Malformed UTF-16 does not stop the conversion.
constexpr char32_t kReplacement = 0xFFFD;

// The lead byte tells the length and each later byte carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | c >> 6);
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | c >> 12);
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | c >> 18);
        text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHigh(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::string FromUtf16(std::string_view bytes, bool bigEndian) {
    const auto unitAt = [&](std::size_t at) -> char32_t {
        const auto first = static_cast<std::uint8_t>(bytes[at]),
                   second = static_cast<std::uint8_t>(bytes[at + 1]);
        return bigEndian ? char32_t{first} << 8 | second : char32_t{second} << 8 | first;
    };
    std::string text;
    // Three bytes a unit is the most needed, as a surrogate pair is two units but four bytes.
    text.reserve(bytes.size() / 2 * 3);
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const char32_t unit = unitAt(at);
        if (IsHigh(unit) && at + 3 < bytes.size() && IsLow(unitAt(at + 2))) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step below then skips
            // the low half.
            AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(at + 2) - 0xDC00));
            at += 2;
        } else {
            AppendUtf8(text, IsHigh(unit) || IsLow(unit) ? kReplacement : unit);
        }
    }
    if (at < bytes.size()) AppendUtf8(text, kReplacement);
    return text;
}

}  // namespace

std::string FileText(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes.substr(2), true);
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return std::string(bytes);
}

}  // namespace bax
