// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "pc98/tones.h"

// The game's one sound: two short low ticks, played in the background so the
// game never waits for them.
void Click() {
    if (SoundSwitch == "off") return;
    PlayTones("mbmsl64n2n2");
}
