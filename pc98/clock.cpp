// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc98/clock.h"

#include "pc98/host.h"

namespace pc98 {
namespace {
bool paced = true;
// When the last paced step is due to have finished, and when it did; none
// before the first.
double paceMark = kNoPaceStep;
double lastStepDone = kNoPaceStep;
// The game did something else this long between two steps: a new run of them.
constexpr double kPause = 0.05;
// A host that wakes late by up to this much is caught up on; later than
// that, the machine was held up (the computer busier still, asleep, or
// stopped), and its run of steps starts afresh.
constexpr double kMostBehind = 0.25;
}  // namespace

void SetPaced(bool on) { paced = on; }

void ForgetPace() {
    paceMark = kNoPaceStep;
    lastStepDone = kNoPaceStep;
}

PaceState SavedPace() { return {paced, paceMark, lastStepDone}; }

void RestorePace(const PaceState& state) {
    paced = state.paced;
    paceMark = state.mark;
    lastStepDone = state.lastDone;
}

void WaitUntil(double deadline) {
    Host& host = CurrentHost();
    while (host.Now() < deadline) host.Wait(deadline);
}

void PacedStep(double seconds) {
    if (!paced) return;
    Host& host = CurrentHost();
    const double now = host.Now();
    // A run of slow steps keeps its own rhythm, even where a busy host woke
    // a little late from a wait (the steps after it catch up); after a
    // pause, when the game did something else between two steps or the
    // machine was held up, it starts afresh.
    if (now - lastStepDone > kPause || paceMark > now + kPause || paceMark < now - kMostBehind)
        paceMark = now;
    paceMark += seconds;
    // Sleep in slices of a few milliseconds rather than for every tiny step:
    // what is on the screen is the same, and the processor stays idle.
    if (paceMark - now >= 0.004) WaitUntil(paceMark);
    lastStepDone = host.Now();
}

}  // namespace pc98

float ClockSeconds() {
    const long hundredths = pc98::HundredthsSinceMidnight(pc98::CurrentHost().Clock());
    return static_cast<float>(hundredths) / 100.0f;
}

void EmptyLoopPass() { pc98::PacedStep(0.001); }
