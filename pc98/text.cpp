// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc98/text.h"

#include "pc98/end.h"
#include "pc98/screen.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Kept as the host gave it. CommandTail trims and capitalises a copy on each call, so reading it
// does not change it.
std::string commandLine;

// The full-width forms of ASCII 0x20-0x7E. The machine shows 0x5C as the yen
// sign and 0x7E as the overline, so those become their full-width forms.
// Eight codes a line, as the characters run: 0x20-0x27 on the first.
// clang-format off
constexpr std::array<std::uint16_t, 95> kFullAscii = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166,
    0x8169, 0x816A, 0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E,
    0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148,
    0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276,
    0x8277, 0x8278, 0x8279, 0x816D, 0x818F, 0x816E, 0x814F, 0x8151,
    0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297,
    0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8150,
};
// clang-format on

// The full-width forms of the half-width katakana 0xA1-0xDF; the sound marks
// become the stand-alone full-width marks.
// Eight codes a line, as the characters run: 0xA1-0xA8 on the first.
// clang-format off
constexpr std::array<std::uint16_t, 63> kFullKana = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342,
    0x8344, 0x8346, 0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B,
    0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E,
    0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E,
    0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A,
    0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,
};
// clang-format on

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int32_t ToInteger(float value) {
    // The upper bound is exclusive because 2147483648 itself does not fit. The largest float below
    // it is the whole number 2147483520, so rounding cannot leave the range. Writing the test
    // negated also catches NaN, for which both comparisons are false.
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) pc98::Fail(pc98::Error::Overflow);
    // In the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<std::int32_t>(std::nearbyint(value));
}

std::string NumberText(float value) {
    // The sign is settled here and the digits come from the magnitude, so negative zero reads "
    // 0".
    std::string text = value < 0 ? "-" : " ";
    const float magnitude = std::fabs(value);
    char digits[32];
    // Whole numbers below ten million have at most seven digits and print in full. 10000000 goes
    // to the other branch and becomes "1E+07".
    if (magnitude == std::floor(magnitude) && magnitude < 1e7f) {
        std::snprintf(digits, sizeof digits, "%.0f", magnitude);
    } else {
        std::snprintf(digits, sizeof digits, "%.7G", static_cast<double>(magnitude));
    }
    std::string_view shown = digits;
    // The machine writes fractions without the zero before the point.
    if (shown.starts_with("0.")) shown.remove_prefix(1);
    // The sign is joined after the zero is dropped, so -0.5 becomes "-.5".
    return text.append(shown);
}

std::string FullWidthText(std::string_view text) {
    std::string wide;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::uint16_t code = 0;
        // Pairs are copied whole. A trail byte may have the value of an ASCII letter, and widening
        // it alone would break the character.
        if (pc98::IsLeadByte(byte) && i + 1 < text.size() &&
            pc98::IsTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            wide.append(text.substr(i, 2));
            ++i;
            continue;
        }
        // Each table starts at its first code: 'A' is 0x41 - 0x20 = entry 33, which is 0x8260.
        if (byte >= 0x20 && byte <= 0x7E) code = kFullAscii[byte - 0x20];
        if (byte >= 0xA1 && byte <= 0xDF) code = kFullKana[byte - 0xA1];
        // No table entry is zero, so zero means the byte has no full-width form, as with control
        // codes, and it passes through unchanged.
        if (code == 0) {
            wide.push_back(static_cast<char>(byte));
        } else {
            wide.push_back(static_cast<char>(code >> 8));
            wide.push_back(static_cast<char>(code & 0xFF));
        }
    }
    return wide;
}

namespace pc98 {
void SetCommandLine(std::span<const std::string> arguments) {
    commandLine.clear();
    for (const std::string& argument : arguments) {
        // Comparing addresses rather than texts finds the first argument even when a later one is
        // equal to it.
        if (&argument != &arguments.front()) commandLine.push_back(' ');
        commandLine += argument;
    }
}
}  // namespace pc98

// When nothing but blanks is held, the search gives npos, which the minimum turns into the size.
// Substr accepts that and returns an empty string, where npos itself would throw.
std::string CommandTail() {
    // DOS hands over the command line as typed; only blanks lead it, and the
    // machine's BASIC gives it in capitals.
    std::string tail = commandLine.substr(std::min(commandLine.find_first_not_of(' '), commandLine.size()));
    for (char& c : tail) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return tail;
}

std::string Substring(std::string_view text, int start, int length) {
    // Negative values must be refused before the casts below, which would turn them into huge
    // sizes.
    if (start < 1 || length < 0) pc98::Fail(pc98::Error::IllegalFunctionCall);
    // A start past the end is no error and gives an empty string. A length that is too long is cut
    // by substr: 5 bytes from 3 of "ABC" is "C".
    if (static_cast<std::size_t>(start) > text.size()) return {};
    return std::string(text.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(length)));
}

// The accepted characters are gathered into a string of their own, so strtod never sees the other
// forms it knows, such as "inf" or hexadecimal. Whatever follows the number is ignored.
float ParseNumber(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return 0;
    std::string number;
    if (text[i] == '+' || text[i] == '-') number.push_back(text[i++]);
    // One digit on either side of the point is enough: ".5" and "5." are numbers, while "-." gives
    // 0.
    bool anyDigit = false;
    while (i < text.size() && IsDigit(text[i])) {
        number.push_back(text[i++]);
        anyDigit = true;
    }
    if (i < text.size() && text[i] == '.') {
        number.push_back(text[i++]);
        while (i < text.size() && IsDigit(text[i])) {
            number.push_back(text[i++]);
            anyDigit = true;
        }
    }
    if (!anyDigit) return 0;
    if (i + 1 < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        std::size_t j = i + 1;
        // D and d are rewritten as e, the exponent letter strtod understands.
        std::string exponent = "e";
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
        // The exponent is joined only when it has a digit, so "5E+" is read as 5.
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]) && exponent.size() < 8) exponent.push_back(text[j++]);
            number += exponent;
        }
    }
    const double value = std::strtod(number.c_str(), nullptr);
    // The limit is the largest finite float. Testing the double first keeps an out-of-range value,
    // or an infinity from strtod, from reaching the cast.
    if (!(std::fabs(value) <= 3.4028234663852886e38)) pc98::Fail(pc98::Error::Overflow);
    return static_cast<float>(value);
}
