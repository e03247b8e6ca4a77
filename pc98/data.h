// SPDX-License-Identifier: GPL-2.0-or-later
// The DATA statements of a program and the READ that walks through them.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc98 {
// Points READ at a table of numbered lines "150 DATA 1 , 2 ,-3", from its first value.
// The text must outlive the reads.
void RestoreData(std::string_view table);
}  // namespace pc98

// The next value of the table as a signed 32-bit integer, in table order.
// Reading past the last value, or a value that is no 32-bit integer, is an error.
std::int32_t ReadDataValue();
