// SPDX-License-Identifier: GPL-2.0-or-later
// The end of the run, normal or not.
#pragma once

#include <string_view>

// Ends the run with status 0: silences the beeper, clears the graphics and
// gives the console back. The text layer is left as it is.
[[noreturn]] void EndProgram();

namespace pc98 {

// The machine's error reports: one line "<message>(ERR=<code>)" on standard
// error, then the run ends with a non-zero status.
enum class Error {
    SyntaxError = 2,
    OutOfData = 4,
    IllegalFunctionCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
};

constexpr int kErrorStatus = 1;

std::string_view ErrorMessage(Error error);
[[noreturn]] void Fail(Error error);

}  // namespace pc98
