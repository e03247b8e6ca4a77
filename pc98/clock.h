// SPDX-License-Identifier: GPL-2.0-or-later
// The calendar clock and the machine's own speed.
#pragma once

// Seconds since midnight with the hundredths that DOS reports, in single precision.
float ClockSeconds();

namespace pc98 {

// The game's slow steps (reading DATA, counting an empty loop) took the real
// machine visible time; a modern processor does them in microseconds. When
// paced, each such step waits for the time it had on the machine, handing
// the thread to the host meanwhile.
void SetPaced(bool paced);

// A fresh run keeps no rhythm of the run before it.
void ForgetPace();

// Waits until `seconds` after the previous paced step (or after now, when
// the previous one is long past), letting the host run.
void PacedStep(double seconds);

// Lets the host run until `deadline`, a value of the host's Now().
void WaitUntil(double deadline);

// The pace as it stands, for a host that saves the machine: `mark` is
// when the last paced step is due to have finished, kNoPaceStep before the first.
inline constexpr double kNoPaceStep = -1e300;
struct PaceState {
    bool paced = true;
    double mark = kNoPaceStep;
};
PaceState SavedPace();
void RestorePace(const PaceState& state);

}  // namespace pc98

// One pass of an empty counting loop: about a millisecond on the machine.
void EmptyLoopPass();
