// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "pc98/random.h"
#include "pc98/text.h"

#include <cmath>

// With no command line the lock is set at random and clicks; a command line
// is the combination itself, with every dial one step above its digit, and
// the lock keeps quiet.
void SetUpLock() {
    if (CommandTail().empty()) {
        for (float i = 1; i <= kDials; ++i) {
            Combination[ToInteger(i)] = std::floor(RandomNumber() * 10);
            Dial[ToInteger(i)] = std::floor(RandomNumber() * 10);
        }
        return;
    }
    SoundSwitch = "off";
    for (float i = 1; i <= kDials; ++i) {
        const int dial = ToInteger(i);
        Combination[dial] = ParseNumber(Substring(CommandTail(), dial, 1));
        Dial[dial] = Combination[dial] + 1;
        if (Dial[dial] == 10) Dial[dial] = 0;
    }
}
