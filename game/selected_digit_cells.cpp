// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "pc98/text.h"

// The digit follows the full-width blank that NumberText's sign position
// becomes, so it takes the two cells after the dial's first two.
std::optional<DigitCells> SelectedDigitCells() {
    if (Selected < 1 || Selected > kDials) return std::nullopt;
    return DigitCells{kDialRow, DialColumn(Selected) + 2, 2};
}
