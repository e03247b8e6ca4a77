// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc98/data.h"

#include "pc98/clock.h"
#include "pc98/end.h"

#include <algorithm>

namespace {

// Where the next read starts, kept between calls: `at` never passes the table's size, and `inLine`
// tells a read whether to expect a comma or look for a new line.
std::string_view table;
std::size_t at = 0;   // the next byte to read
bool inLine = false;  // past a line's DATA keyword

// The machine's BASIC read DATA slowly: a title's 3983 values took it about
// two seconds.
constexpr double kSecondsPerRead = 2.0 / 3983;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipBlanks() {
    while (at < table.size() && table[at] == ' ') ++at;
}

// At a last line without a line feed, find gives npos and min turns it into the table's size.
std::size_t LineEnd() { return std::min(table.find('\n', at), table.size()); }

// Moves past the DATA keyword of the next data line; false at the table's end.
bool NextDataLine() {
    while (at < table.size()) {
        const std::size_t end = LineEnd();
        std::size_t i = at;
        while (i < end && (table[i] == ' ' || IsDigit(table[i]))) ++i;
        if (table.substr(i, end - i).starts_with("DATA")) {
            at = i + 4;
            return true;
        }
        // A line that is blank or holds just a number is passed over; other text is an error.
        if (table.substr(i, end - i).find_first_not_of(" \r") != std::string_view::npos) {
            pc98::Fail(pc98::Error::SyntaxError);
        }
        at = std::min(end + 1, table.size());
    }
    return false;
}

}  // namespace

namespace pc98 {
void RestoreData(std::string_view text) {
    table = text;
    at = 0;
    inLine = false;
}
}  // namespace pc98

std::int32_t ReadDataValue() {
    SkipBlanks();
    if (inLine && at < table.size() && table[at] == ',') {
        ++at;
    } else {
        // No comma, so the line must be used up, bar a carriage return: "1 2" fails here.
        if (inLine) {
            if (table.substr(at, LineEnd() - at).find_first_not_of('\r') != std::string_view::npos) {
                pc98::Fail(pc98::Error::SyntaxError);
            }
            at = std::min(LineEnd() + 1, table.size());
        }
        inLine = NextDataLine();
        if (!inLine) pc98::Fail(pc98::Error::OutOfData);
    }
    SkipBlanks();
    bool negative = false;
    if (at < table.size() && (table[at] == '-' || table[at] == '+')) negative = table[at++] == '-';
    // The digit must follow the sign at once, so "- 3" and the gap in "1,,2" are errors.
    if (at >= table.size() || !IsDigit(table[at])) pc98::Fail(pc98::Error::SyntaxError);
    long long value = 0;
    while (at < table.size() && IsDigit(table[at])) {
        value = value * 10 + (table[at++] - '0');
        // Checked at each digit, so `value` can't outgrow long long. 2147483648 passes here
        // because -2147483648 fits; without the minus the test below refuses it.
        if (value > 2147483648LL) pc98::Fail(pc98::Error::Overflow);
    }
    if (negative) value = -value;
    if (value > 2147483647LL) pc98::Fail(pc98::Error::Overflow);
    pc98::PacedStep(kSecondsPerRead);
    return static_cast<std::int32_t>(value);
}
