// SPDX-License-Identifier: GPL-2.0-or-later
// The text and number conversions of the machine's BASIC. Strings are
// Shift-JIS byte strings; numbers are single-precision values.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// A value as an integer: the nearest one, ties to even, as the machine converts.
std::int32_t ToInteger(float value);

// The decimal text of a value: a blank or a minus sign, at most seven
// significant digits, whole numbers without a point (" 5", "-12", " .5").
std::string NumberText(float value);

// Every single-byte character that has a full-width form (ASCII 0x20-0x7E and
// the half-width katakana 0xA1-0xDF) replaced by that two-byte form.
std::string FullWidthText(std::string_view text);

// The command line after the program's name, without its leading blanks and
// with a-z made capitals; empty when it holds nothing but blanks.
std::string CommandTail();

// `length` bytes of `text` from the 1-based `start`; fewer past its end.
std::string Substring(std::string_view text, int start, int length);

// The value of the number at the start of `text`; 0 when there is none.
float ParseNumber(std::string_view text);

namespace pc98 {
// The host has no DOS command tail: it hands over the arguments, which are
// joined by single blanks as the command line would have held them.
void SetCommandLine(std::span<const std::string> arguments);
}  // namespace pc98
