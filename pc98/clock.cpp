// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc98/clock.h"

#include "pc98/host.h"

namespace pc98 {
namespace {
bool paced = true;
// When the last paced step is due to have finished; none before the first.
double paceMark = kNoPaceStep;
}  // namespace

void SetPaced(bool on) { paced = on; }

void ForgetPace() { paceMark = kNoPaceStep; }

PaceState SavedPace() { return {paced, paceMark}; }

void RestorePace(const PaceState& state) {
    paced = state.paced;
    paceMark = state.mark;
}

void WaitUntil(double deadline) {
    Host& host = CurrentHost();
    while (host.Now() < deadline) host.Wait(deadline);
}

void PacedStep(double seconds) {
    if (!paced) return;
    const double now = CurrentHost().Now();
    // A run of slow steps keeps its own rhythm; after a pause it starts afresh.
    if (paceMark < now - 0.05 || paceMark > now + 0.05) paceMark = now;
    paceMark += seconds;
    // Sleep in slices of a few milliseconds rather than for every tiny step:
    // what is on the screen is the same, and the processor stays idle.
    if (paceMark - now >= 0.004) WaitUntil(paceMark);
}

}  // namespace pc98

float ClockSeconds() {
    const long hundredths = pc98::HundredthsSinceMidnight(pc98::CurrentHost().Clock());
    return static_cast<float>(hundredths) / 100.0f;
}

void EmptyLoopPass() { pc98::PacedStep(0.001); }
