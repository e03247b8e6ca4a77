// SPDX-License-Identifier: GPL-2.0-or-later
// The web page's front end: the page's canvas shows the machine's monitor,
// its key events, on-screen keys and controllers go to the host core, and
// an AudioWorklet plays the beeper. The game runs on the page's one thread;
// whenever the machine sits still it sleeps (ASYNCIFY unwinds it) and the
// page gets on with its events.
#pragma once

#include "host/core/host_core.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace bax {

class WebFrontEnd final : public FrontEnd {
public:
    // Reads the page's options as the run starts.
    WebFrontEnd();

    HostCore& Core() { return core_; }

    double Now() override;
    pc98::TimeOfDay Clock() override;
    // The page's events come while the game sleeps, straight to the core.
    void TakeInput() override {}
    double Tend(double now) override { return FeedSound(now); }
    SoundOut Sound() override { return sound_; }
    double NextFrameAt(double now) override;
    void Show(const Frame& frame) override;
    void Sleep(double until, bool frameWaiting) override;
    [[noreturn]] void Leave(int status) override;
    // The worklet plays what it is posted a little ahead of its clock.
    double SoundLag() override;
    void Say(std::string_view text) override;
    void Clicked() override;
    void Opened(const RunSummary& summary) override;

private:
    // While the page's sound plays, the beeper is rendered a little ahead of
    // it and posted to the worklet, and only while it has something to
    // sound; returns when the next helping is due (kNever when none).
    double FeedSound(double now);
    // Renders `frames` samples at the device's `rate` and posts them.
    void PostSound(int frames, double rate);

    HostCore core_;
    std::vector<std::uint32_t> pixels_;  // as the canvas takes them

    SoundOut sound_ = SoundOut::kStarting;
    // The worklet's queue ends at this frame of the device's clock.
    double queuedUntil_ = 0;
    bool feeding_ = false;  // the beeper had more to sound at the last helping
    std::vector<std::int16_t> source_;
    std::vector<float> samples_;
    double beeperPosition_ = 0;        // where the next device frame falls, in beeper frames
    std::int64_t beeperRendered_ = 0;  // beeper frames rendered since the sound started
};

}  // namespace bax
