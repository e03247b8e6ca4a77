// SPDX-License-Identifier: GPL-2.0-or-later
// The time of day as the machine's calendar clock reports it.
#pragma once

namespace pc98 {

struct TimeOfDay {
    int hours = 0;       // 0-23
    int minutes = 0;     // 0-59
    int seconds = 0;     // 0-59
    int hundredths = 0;  // 0-99
};

inline constexpr long kHundredthsADay = 24L * 60 * 60 * 100;

// The time as hundredths of a second since midnight, as DOS counts it.
constexpr long HundredthsSinceMidnight(const TimeOfDay& t) {
    return ((t.hours * 60L + t.minutes) * 60L + t.seconds) * 100L + t.hundredths;
}

// The time of day `hundredths` after midnight, past midnight going round.
constexpr TimeOfDay TimeOfDayAt(long hundredths) {
    hundredths %= kHundredthsADay;
    if (hundredths < 0) hundredths += kHundredthsADay;
    return {static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
            static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
}

}  // namespace pc98
