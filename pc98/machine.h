// SPDX-License-Identifier: GPL-2.0-or-later
// The machine as a whole, for a host that runs the game more than once in
// one process (a libretro core, the tests), or saves a run and later puts
// it back (the libretro core's save states).
#pragma once

#include "pc98/clock.h"
#include "pc98/keyboard.h"
#include "pc98/random.h"
#include "pc98/screen.h"
#include "pc98/tones.h"

#include <cstdint>

namespace pc98 {

// Puts the whole machine back as it is at power-on: blank screen, no keys,
// a silent beeper, the generator unseeded, READ at the first DATA value.
void ResetMachine();

// The whole machine as one value: the screen, the keyboard, the beeper and
// the tone language, the random generator and the pace. The DATA pointer
// and the command line are not in it: they are the program's own inputs,
// which the program sets at its start (RunProgram), and the game reads them
// only before its dial loop.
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
