// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/game_view.h"

#include "game/lock.h"
#include "pc98/text.h"

namespace bax {

// Both functions capture nothing and read the game's globals afresh at each call, so one GameView
// stays good across ResetGameState.
GameView TheGame() {
    GameView view;
    view.selectedCells = []() -> std::optional<TextCells> {
        const std::optional<DigitCells> cells = SelectedDigitCells();
        if (!cells) return std::nullopt;
        return TextCells{cells->row, cells->column, cells->columns};
    };
    view.dials = [] {
        DialsView dials;
        dials.selected = Selected >= 1 && Selected <= kDials ? ToInteger(Selected) : 0;
        dials.open = true;
        for (int i = 1; i <= kDials; ++i) {
            dials.digits[static_cast<std::size_t>(i - 1)] = ToInteger(Dial[i]);
            // One differing dial is enough to clear this; while both arrays are still zero, before
            // SetUpLock, the dials count as open.
            if (Dial[i] != Combination[i]) dials.open = false;
        }
        return dials;
    };
    return view;
}

}  // namespace bax
