// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/phrases.h"

#include "host/core/game_view.h"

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

}  // namespace bax
