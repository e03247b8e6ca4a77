// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/phrases.h"

#include "host/core/game_view.h"
#include "host/core/run_state.h"

#include <algorithm>
#include <cmath>

namespace bax {

std::string Phrase(const char* text, const DialsView& dials) {
    const auto digit = [&](int dial) {
        return dial >= 1 && dial <= 4 ? std::to_string(dials.digits[static_cast<std::size_t>(dial - 1)]) : "";
    };
    return Fill(C_("spoken", text), {
                                        {"dial", std::to_string(dials.selected)},
                                        {"digit", digit(dials.selected)},
                                        {"1", digit(1)},
                                        {"2", digit(2)},
                                        {"3", digit(3)},
                                        {"4", digit(4)},
                                    });
}

namespace {

// The words of a summary: the time, a count of turns of one and of more,
// and the whole.
const struct {
    const char* seconds;
    const char* minutes;
    const char* oneTurn;  // in the context "one"
    const char* turns;    // in the context "more than one"
    const char* opened;
} kSummary{
    N_("{seconds} s"),
    N_("{minutes} min {seconds} s"),
    NC_("one", "{turns} turn"),
    NC_("more than one", "{turns} turns"),
    N_("The lock is open: {turns} in {time}."),
};

}  // namespace

std::string TimeText(double seconds) {
    // Rounded first, so that 59.96 s is told as the minute it rounds to.
    const long long tenths = std::llround(std::max(seconds, 0.0) * 10);
    if (tenths < 600) {
        return Fill(_(kSummary.seconds),
                    {{"seconds", std::to_string(tenths / 10) + "." + std::to_string(tenths % 10)}});
    }
    const long long whole = tenths / 10;
    return Fill(_(kSummary.minutes),
                {{"minutes", std::to_string(whole / 60)}, {"seconds", std::to_string(whole % 60)}});
}

std::string TurnsText(int turns) {
    return Fill(turns == 1 ? C_("one", kSummary.oneTurn) : C_("more than one", kSummary.turns),
                {{"turns", std::to_string(turns)}});
}

std::string SummaryText(const RunSummary& summary) {
    return Fill(_(kSummary.opened),
                {{"turns", TurnsText(summary.turns)}, {"time", TimeText(summary.seconds)}});
}

}  // namespace bax
