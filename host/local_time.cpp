// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/local_time.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace bax {

// Splits one reading of the system clock into local hours, minutes, seconds and hundredths.
pc98::TimeOfDay LocalTimeOfDay() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Rounded down, so the remainder taken below is never negative: 987 ms gives 98 hundredths.
    const auto whole = floor<seconds>(now);
    const std::time_t t = system_clock::to_time_t(whole);
    std::tm local{};
    localtime_r(&t, &local);
    pc98::TimeOfDay day;
    day.hours = local.tm_hour;
    day.minutes = local.tm_min;
    day.seconds = std::min(local.tm_sec, 59);  // a leap second reads as :59
    day.hundredths = static_cast<int>(duration_cast<milliseconds>(now - whole).count() / 10);
    return day;
}

}  // namespace bax
