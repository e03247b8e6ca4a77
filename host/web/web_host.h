// SPDX-License-Identifier: GPL-2.0-or-later
// The host in a browser: the page's canvas shows the machine's monitor, the
// page's key events are the machine's keyboard, and Web Audio pulls the
// beeper. The game runs on the page's one thread; whenever the machine sits
// still it sleeps (ASYNCIFY unwinds it) and the page gets on with its events.
#pragma once

#include "platform/host.h"

#include <cstdint>
#include <vector>

namespace bax {

class WebHost final : public pc98::Host {
public:
    WebHost();

    double Now() override;
    pc98::TimeOfDay Clock() override;
    void Wait(double deadline) override;
    [[noreturn]] void Exit(int status) override;

    // A key for the game arrived from the page (while the game slept).
    void KeyArrived() { keyArrived_ = true; }

    // Fills `frames` samples at `rate` Hz for the page's sound, as floats
    // from -1 to 1; the pointer stays valid until the next call.
    const float* Sound(int frames, double rate);

private:
    // Shows the screen if it changed and the page has not yet drawn a frame
    // since its last repaint; true when a changed screen is left for the next.
    bool PresentIfFree();
    void Present();
    // With the page's sound stalled or never started, the clock drains the
    // tone queue, so that a wait on a full queue still ends.
    void AdvanceSilentBeeper(double now);

    std::vector<std::uint32_t> frame_;
    std::uint64_t shownVersion_ = 0;
    bool shownOnce_ = false;
    bool keyArrived_ = false;

    double start_ = 0;
    std::int64_t beeperFrames_ = 0;  // 48 kHz frames rendered or skipped so far
    std::vector<std::int16_t> source_;
    std::vector<float> sound_;
    double soundPosition_ = 0;  // where the page's sound stands, in beeper frames
};

}  // namespace bax
