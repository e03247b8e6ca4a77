// SPDX-License-Identifier: GPL-2.0-or-later
// The whole machine as one value, for a host that saves a run and later
// puts it back: the screen, the keyboard, the beeper and the tone
// language, the random generator and the pace. The DATA pointer and the
// command line are not in it: they are the program's own inputs, which the
// program sets at its start (RunProgram), and the game reads them only
// before its dial loop.
#pragma once

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/screen.h"
#include "platform/tones.h"

#include <cstdint>

namespace pc98 {

struct MachineState {
    Screen screen;
    KeyboardState keyboard;
    Beeper::State beeper;
    ToneSettings tones;
    std::uint32_t random = kRandomStart;
    PaceState pace;
};

// Into `state`, in place: it is some hundreds of kilobytes.
void SaveMachine(MachineState& state);
void RestoreMachine(const MachineState& state);

// Whether the machine can go on from `state`: every part of it as the
// machine itself would have left it (colour numbers, cursor, keys, the
// beeper's queue and clock, the tone language's ranges).
bool ValidMachine(const MachineState& state);

}  // namespace pc98
