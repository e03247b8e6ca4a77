// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"

// The game state, as a fresh run finds it.
float Combination[kDials + 1] = {};
float Dial[kDials + 1] = {};
float Selected = 0;
std::string SoundSwitch;

void ResetGameState() {
    for (int i = 0; i <= kDials; ++i) {
        Combination[i] = 0;
        Dial[i] = 0;
    }
    Selected = 0;
    SoundSwitch.clear();
}
