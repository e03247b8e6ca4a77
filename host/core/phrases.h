// SPDX-License-Identifier: GPL-2.0-or-later
// The words said for a player who cannot see the screen, in the language
// in use (texts.h). Short, and numbers as digits, so that a speech
// synthesiser says them quickly and a screen reader reads them as they
// stand. In each text {dial} is a dial's number (1 to 4, from the left),
// {digit} its digit, and {1} to {4} the four dials' digits.
#pragma once

#include "host/core/texts.h"

#include <string>

namespace bax {

struct Phrases {
    const char* dials;   // all four, and the picked one
    const char* picked;  // a dial just picked, and its digit
    const char* turned;  // the digit a dial was just turned to
    const char* open;    // the lock has opened
};

// The phrases as written, in English; each is translated where it is said,
// in the context "spoken".
inline constexpr Phrases kPhrases{
    NC_("spoken", "Dials {1} {2} {3} {4}, dial {dial} picked"),
    NC_("spoken", "Dial {dial}, {digit}"),
    NC_("spoken", "{digit}"),
    NC_("spoken", "Open"),
};

struct DialsView;
struct RunSummary;

// `text` (one of kPhrases) in the language in use, its {...} filled in
// from `dials`.
std::string Phrase(const char* text, const DialsView& dials);

// How the run went, in the language in use, as the web page tells it too:
// "The lock is open: 7 turns in 12.3 s." (past a minute, "2 min 5 s").
std::string SummaryText(const RunSummary& summary);

// Its parts, which the page's bests are told in too: a time in seconds,
// rounded to tenths before it is told in seconds or minutes, and a count
// of turns.
std::string TimeText(double seconds);
std::string TurnsText(int turns);

}  // namespace bax
