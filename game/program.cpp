// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/lock.h"
#include "pc98/data.h"
#include "pc98/text.h"

// The DATA and command line are set first, because MainSequence reads both and never returns.
void RunProgram(std::span<const std::string> arguments) {
    pc98::RestoreData(LockPicture);
    pc98::SetCommandLine(arguments);
    MainSequence();
}
