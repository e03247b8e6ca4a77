// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "platform/clock.h"
#include "platform/end.h"
#include "platform/random.h"
#include "platform/screen.h"

void MainSequence() {
    SeedRandom(ClockSeconds());
    ClearScreen();
    SetUpLock();
    ShowTitle();
    SetTextColour(0);  // the digits stand in black in the lock's light windows
    ShowDials();
    TurnDials();
    OpenShackle();
    SetTextColour(7);
    EndProgram();
}
