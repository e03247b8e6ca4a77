// SPDX-License-Identifier: GPL-2.0-or-later
// What the host may know of the game beyond the machine's screen. The
// machine shows no selection (the game keeps it in a variable), so the
// assists ask the game where the selected dial's digit stands, and the
// dials spoken for a player who cannot see are read from the game.
#pragma once

#include "host/core/assists.h"

#include <array>
#include <functional>
#include <optional>

namespace bax {

// The dials as a player who could see them would know them.
struct DialsView {
    int selected = 0;             // 1-4; 0 before the dial loop has picked one
    std::array<int, 4> digits{};  // dials 1 to 4, left to right
    bool open = false;            // the dials show the combination
    bool operator==(const DialsView&) const = default;
};

struct GameView {
    // The cells of the selected dial's digit; empty while no dial is selected.
    std::function<std::optional<TextCells>()> selectedCells;
    std::function<DialsView()> dials;
};

// The game of game/, as it runs in this program.
GameView TheGame();

}  // namespace bax
