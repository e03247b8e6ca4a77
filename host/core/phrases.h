// SPDX-License-Identifier: GPL-2.0-or-later
// The words said for a player who cannot see the screen, one table a
// language. Short, and numbers as digits, so that a speech synthesiser says
// them quickly and a screen reader reads them as they stand. In each text
// {dial} is a dial's number (1 to 4, from the left), {digit} its digit, and
// {1} to {4} the four dials' digits.
#pragma once

#include <string>
#include <string_view>

namespace bax {

struct Phrases {
    std::string_view dials;   // all four, and the picked one
    std::string_view picked;  // a dial just picked, and its digit
    std::string_view turned;  // the digit a dial was just turned to
    std::string_view open;    // the lock has opened
};

inline constexpr Phrases kEnglish{
    "Dials {1} {2} {3} {4}, dial {dial} picked",
    "Dial {dial}, {digit}",
    "{digit}",
    "Open",
};

struct DialsView;
struct RunSummary;

// `text` with its {...} filled in from `dials`.
std::string Phrase(std::string_view text, const DialsView& dials);

// How the run went, as the web page tells it: "The lock is open: 7 turns
// in 12.3 s." (past a minute, "2 min 5 s").
std::string SummaryText(const RunSummary& summary);

}  // namespace bax
