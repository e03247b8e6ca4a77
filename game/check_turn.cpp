// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "pc98/text.h"

#include <vector>

// The only hint: a click when the dial just turned stands as far from some
// other dial as their digits of the combination do, counted upwards mod 10.
void CheckTurn() {
    std::vector<float> CombinationOffset(11);
    std::vector<float> DialOffset(11);
    float InStep = 0;
    const int selected = ToInteger(Selected);
    for (float i = 1; i <= kDials; ++i) {
        const int dial = ToInteger(i);
        CombinationOffset[dial] = Combination[dial] - Combination[selected];
        if (CombinationOffset[dial] < 0) CombinationOffset[dial] += 10;
        DialOffset[dial] = Dial[dial] - Dial[selected];
        if (DialOffset[dial] < 0) DialOffset[dial] += 10;
    }
    for (float i = 1; i <= kDials; ++i) {
        const int dial = ToInteger(i);
        if (i != Selected && DialOffset[dial] == CombinationOffset[dial]) InStep = 1;
    }
    if (InStep == 1) Click();
    ShowDials();
}
