// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/game_view.h"

#include "game/lock.h"

namespace bax {

GameView TheGame() {
    GameView view;
    view.selectedCells = []() -> std::optional<TextCells> {
        const std::optional<DigitCells> cells = SelectedDigitCells();
        if (!cells) return std::nullopt;
        return TextCells{cells->row, cells->column, cells->columns};
    };
    return view;
}

}  // namespace bax
