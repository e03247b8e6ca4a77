// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "pc98/screen.h"
#include "pc98/text.h"

// Redraws all four dials from Dial: dial 1 starts at column 32, dial 4 at 44.
int DialColumn(float dial) { return ToInteger(4 * dial + 28); }

void ShowDials() {
    for (float i = 1; i <= kDials; ++i) {
        MoveCursor(kDialRow, DialColumn(i));
        WriteText(FullWidthText(NumberText(Dial[ToInteger(i)])));
    }
}
