// SPDX-License-Identifier: GPL-2.0-or-later
// The machine as a whole, for a host that runs the game more than once in
// one process (a libretro core, the tests).
#pragma once

namespace pc98 {

// Puts the whole machine back as it is at power-on: blank screen, no keys,
// a silent beeper, the generator unseeded, READ at the first DATA value.
void ResetMachine();

}  // namespace pc98
