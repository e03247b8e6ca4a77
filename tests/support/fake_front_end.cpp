// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/fake_front_end.h"

#include "game/lock.h"
#include "pc98/machine.h"
#include "pc98/screen.h"
#include "pc98/tones.h"

#include <cmath>

// Drives the host core on simulated time: nothing here really waits, and in these methods the
// clock moves only in Sleep. Sleep jumps to the wake time asked for or to the next input,
// whichever is earlier, has the sound up to there rendered, and then hands the core the input now
// due.
FakeFrontEnd::FakeFrontEnd(const bax::Settings& settings) : core_(*this, settings) {
    pc98::ResetMachine();
    pc98::AttachHost(core_);
    ResetGameState();
}

void FakeFrontEnd::At(double time, std::function<void(bax::HostCore&)> input) {
    inputs_.emplace(time, std::move(input));
    lastInput_ = std::max(lastInput_, time);
}

void FakeFrontEnd::KeyAt(double time, bax::Key key, bool repeat) {
    bax::KeyPress press;
    press.place = key;
    press.named = key;
    At(time, [press, repeat](bax::HostCore& core) { core.Key(press, repeat); });
}

void FakeFrontEnd::Deliver() {
    while (!inputs_.empty() && inputs_.begin()->first <= now) {
        // Taken off the queue before it runs, so an input that adds others or leads back here is
        // not run twice.
        const auto input = std::move(inputs_.begin()->second);
        inputs_.erase(inputs_.begin());
        input(core_);
    }
}

void FakeFrontEnd::TakeInput() { Deliver(); }

void FakeFrontEnd::Play(double until) {
    // A device pulls the beeper as time passes; without one the core's
    // clock drains it.
    if (sound != bax::SoundOut::kPlaying) {
        // The mark moves on even with no device, so sound that starts later does not pull the time
        // gone by.
        playedUntil_ = until;
        return;
    }
    // Both ends are rounded from absolute times, so one pull starts at the sample where the last
    // ended and rounding errors do not add up.
    const auto from = static_cast<long>(std::llround(playedUntil_ * pc98::kSampleRate));
    const auto to = static_cast<long>(std::llround(until * pc98::kSampleRate));
    if (to > from) {
        const std::size_t start = sound_played.size();
        sound_played.resize(start + static_cast<std::size_t>(to - from));
        pulls.push_back(now);
        core_.RenderSound(std::span<std::int16_t>(sound_played).subspan(start));
    }
    playedUntil_ = until;
}

void FakeFrontEnd::Sleep(double until, bool) {
    if (inputs_.empty() && now - lastInput_ > patience) throw OutOfKeys{};
    double wake = until;
    if (!inputs_.empty() && inputs_.begin()->first < wake) wake = inputs_.begin()->first;
    // A stalled device pulls nothing until the clock reaches stalledUntil; the first wake from
    // then on pulls the whole backlog, stamped with that wake's time. Otherwise Play runs before
    // the clock moves, so a pull is stamped with the start of its sleep.
    if (wake > now && stalledUntil > 0) {
        now = wake;
        if (now >= stalledUntil) Play(wake);
    } else if (wake > now) {
        Play(wake);
        now = wake;
    }
    Deliver();
}

void FakeFrontEnd::DropWaitingPresses() {
    ++drops;
    // What has arrived by now but not been taken in is dropped, as a
    // window's queue of events would be.
    while (!inputs_.empty() && inputs_.begin()->first <= now) inputs_.erase(inputs_.begin());
}

void FakeFrontEnd::Show(const bax::Frame& frame) {
    Shown shown{now, frame, {}};
    if (keepPixels) shown.pixels.assign(frame.shown.begin(), frame.shown.end());
    frames.push_back(std::move(shown));
    lastShown = now;
    if (onShow) onShow();
}
