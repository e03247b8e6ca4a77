// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/phrases.h"

#include "host/core/game_view.h"
#include "host/core/run_state.h"

#include <cmath>
#include <cstdio>

namespace bax {

std::string Phrase(std::string_view text, const DialsView& dials) {
    const auto digit = [&](int dial) {
        return dial >= 1 && dial <= 4 ? std::to_string(dials.digits[static_cast<std::size_t>(dial - 1)]) : "";
    };
    std::string said;
    while (!text.empty()) {
        const auto open = text.find('{');
        const auto close = text.find('}', open);
        if (open == std::string_view::npos || close == std::string_view::npos) {
            said += text;
            break;
        }
        said += text.substr(0, open);
        const std::string_view name = text.substr(open + 1, close - open - 1);
        if (name == "dial")
            said += std::to_string(dials.selected);
        else if (name == "digit")
            said += digit(dials.selected);
        else if (name.size() == 1 && name[0] >= '1' && name[0] <= '4')
            said += digit(name[0] - '0');
        text.remove_prefix(close + 1);
    }
    return said;
}

std::string SummaryText(const RunSummary& summary) {
    char time[32];
    if (summary.seconds < 60) {
        std::snprintf(time, sizeof time, "%.1f s", summary.seconds);
    } else {
        const double minutes = std::floor(summary.seconds / 60);
        std::snprintf(time, sizeof time, "%.0f min %.0f s", minutes,
                      std::floor(summary.seconds - 60 * minutes));
    }
    return "The lock is open: " + std::to_string(summary.turns) + (summary.turns == 1 ? " turn" : " turns") +
           " in " + time + ".";
}

}  // namespace bax
