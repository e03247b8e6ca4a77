// SPDX-License-Identifier: GPL-2.0-or-later
// A front end for in-process tests of the host core: simulated time, input
// that arrives at set moments, and a record of what the core showed and
// played. Creating one resets the machine and the game state as a fresh
// run finds them, and puts its core in charge of the machine.
#pragma once

#include "host/core/host_core.h"
#include "support/test_host.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class FakeFrontEnd final : public bax::FrontEnd {
public:
    explicit FakeFrontEnd(const bax::Settings& settings = {});

    bax::HostCore& core() { return core_; }

    // Input for the core, handed over once the clock reaches `time` (at the
    // core's next look at the input, or by ending its sleep).
    void At(double time, std::function<void(bax::HostCore&)> input);
    // A key pressed at `time`; `repeat` for a held key's repeat.
    void KeyAt(double time, bax::Key key, bool repeat = false);

    double Now() override { return now; }
    pc98::TimeOfDay Clock() override { return {12, 0, 0, 0}; }
    void TakeInput() override;
    bax::SoundOut Sound() override { return sound; }
    double NextFrameAt(double) override { return lastShown + frameInterval; }
    void Show(const bax::Frame& frame) override;
    void Sleep(double until, bool frameWaiting) override;
    void DropWaitingPresses() override;
    void Reported(std::string_view line) override { reports.emplace_back(line); }
    [[noreturn]] void Leave(int status) override { throw RunEnded{status}; }
    double SoundLag() override { return 0.05; }
    void Say(std::string_view text) override { said.push_back({now, std::string(text)}); }
    void Clicked() override { clicks.push_back(now); }
    void Opened(const bax::RunSummary& summary) override { opened.push_back(summary); }

    struct Shown {
        double time;
        bax::Frame frame;                   // its spans are the core's buffers, as they stand now
        std::vector<std::uint32_t> pixels;  // what the player saw then, when kept
    };
    std::vector<Shown> frames;
    bool keepPixels = false;
    // Called after each frame is shown.
    std::function<void()> onShow;

    double now = 0;
    bax::SoundOut sound = bax::SoundOut::kPlaying;
    double frameInterval = 0;  // the least time between two frames
    double lastShown = -1e9;
    // Simulated seconds that may pass with no input left before OutOfKeys.
    double patience = 5.0;
    int drops = 0;                     // times the core asked to drop waiting presses
    std::vector<std::string> reports;  // the error reports the core passed on
    struct Said {
        double time;
        std::string text;  // "" for speech cut short
    };
    std::vector<Said> said;
    std::vector<double> clicks;
    std::vector<bax::RunSummary> opened;
    std::vector<std::int16_t> sound_played;  // what a device pulled, when playing

private:
    void Deliver();
    void Play(double until);

    bax::HostCore core_;
    std::multimap<double, std::function<void(bax::HostCore&)>> inputs_;
    double lastInput_ = 0;
    double playedUntil_ = 0;
};
