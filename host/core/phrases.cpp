// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/phrases.h"

#include "host/core/game_view.h"
#include "host/core/run_state.h"

#include <cmath>
#include <cstdio>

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

std::string SummaryText(const RunSummary& summary) {
    char number[32];
    std::string time;
    if (summary.seconds < 60) {
        std::snprintf(number, sizeof number, "%.1f", summary.seconds);
        time = Fill(_(kSummary.seconds), {{"seconds", number}});
    } else {
        const double minutes = std::floor(summary.seconds / 60);
        std::snprintf(number, sizeof number, "%.0f", std::floor(summary.seconds - 60 * minutes));
        time = Fill(_(kSummary.minutes),
                    {{"minutes", std::to_string(static_cast<long>(minutes))}, {"seconds", number}});
    }
    const std::string turns =
        Fill(summary.turns == 1 ? C_("one", kSummary.oneTurn) : C_("more than one", kSummary.turns),
             {{"turns", std::to_string(summary.turns)}});
    return Fill(_(kSummary.opened), {{"turns", turns}, {"time", time}});
}

}  // namespace bax
