// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "pc98/clock.h"
#include "pc98/end.h"
#include "pc98/random.h"
#include "pc98/screen.h"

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
