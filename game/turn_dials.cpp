// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "pc98/keyboard.h"
#include "pc98/text.h"

// The player's part: left and right pick a dial, up and down turn it, until
// the dials read the combination. No key ends the game early.
void TurnDials() {
    Selected = 1;
    const float combinationNumber =
        1000 * Combination[1] + 100 * Combination[2] + 10 * Combination[3] + Combination[4];
    float dialNumber = 0;
    std::string key;
    do {
        key = ReadKey();
        if (key == pc98::kKeyUp) {
            Dial[ToInteger(Selected)] += 1;
            if (Dial[ToInteger(Selected)] == 10) Dial[ToInteger(Selected)] = 0;
            CheckTurn();
        } else if (key == pc98::kKeyDown) {
            Dial[ToInteger(Selected)] += -1;
            if (Dial[ToInteger(Selected)] == -1) Dial[ToInteger(Selected)] = 9;
            CheckTurn();
        } else if (key == pc98::kKeyLeft) {
            Selected += -1;
            if (Selected == 0) Selected = 1;
        } else if (key == pc98::kKeyRight) {
            Selected += 1;
            if (Selected == 5) Selected = 4;
        }
        dialNumber = 1000 * Dial[1] + 100 * Dial[2] + 10 * Dial[3] + Dial[4];
    } while (dialNumber != combinationNumber);
}
