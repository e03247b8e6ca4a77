// SPDX-License-Identifier: GPL-2.0-or-later
// What the host may know of the game beyond the machine's screen. The
// machine shows no selection (the game keeps it in a variable), so the
// assists ask the game where the selected dial's digit stands.
#pragma once

#include "host/core/assists.h"

#include <functional>
#include <optional>

namespace bax {

struct GameView {
    // The cells of the selected dial's digit; empty while no dial is selected.
    std::function<std::optional<TextCells>()> selectedCells;
};

// The game of game/, as it runs in this program.
GameView TheGame();

}  // namespace bax
