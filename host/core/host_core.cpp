// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/host_core.h"

#include "game/lock.h"
#include "host/core/trace.h"
#include "pc98/clock.h"
#include "pc98/end.h"
#include "pc98/keyboard.h"
#include "pc98/machine.h"
#include "pc98/screen.h"
#include "pc98/tones.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bax {
namespace {

// A sound device that is about to start: the clock drains the tone queue
// only what is this much older, so that the title's first click still
// plays once it has started.
constexpr double kStartingLag = 0.3;

// The opened lock waits for the player; the wait looks again at least this often.
constexpr double kHoldLook = 0.25;

// Tones begun within this of each other are one click (a click is two).
constexpr double kOneClick = 0.1;

bool IsCursorKey(const std::string& key) {
    return key == pc98::kKeyUp || key == pc98::kKeyDown || key == pc98::kKeyLeft || key == pc98::kKeyRight;
}

}  // namespace

HostCore::HostCore(FrontEnd& front, const Settings& settings, GameView game)
    : front_(front), settings_(settings), volume_(settings.volume), game_(std::move(game)) {
    screen_.resize(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pc98::SetPaced(!settings.fast);
}

void HostCore::Begin() {
    pc98::ResetMachine();
    ResetGameState();
    pc98::AttachHost(*this);
    begun_ = true;
}

void HostCore::Run(std::span<const std::string> arguments) {
    if (!begun_) Begin();
    RunProgram(arguments);
}

void HostCore::ChangeSettings(const Settings& settings) {
    // The dials no longer spoken: what is still being said stops.
    if (settings_.speak && !settings.speak) {
        toSay_.clear();
        front_.Say("");
    }
    settings_ = settings;
    volume_ = settings.volume;
    pc98::SetPaced(!settings.fast);
    // The marks follow at once, even while the game sleeps.
    keyArrived_ = true;
}

void HostCore::Wait(double deadline) {
    front_.TakeInput();
    for (;;) {
        const double now = front_.Now();
        double until = std::min(deadline, Turn(now));
        // A key goes back to the game at once, so that it answers the player
        // within the frame; the frame it draws is shown at the next wait.
        if (keyArrived_) {
            keyArrived_ = false;
            return;
        }
        if (now >= deadline) return;
        // A wake-up for anything but the deadline never spins.
        if (until < deadline) until = std::max(until, now + 0.001);
        front_.Sleep(until, frameWaiting_);
    }
}

double HostCore::Turn(double now) {
    const double tended = front_.Tend(now);
    AdvanceSilentBeeper(now);
    DeliverHeldKeys(now);
    Account();
    const double frameDue = PresentIfDue(now);
    const double speechDue = Speak(now);
    return std::min({tended, frameDue, held_.NextDue(), MarksDue(now), speechDue});
}

void HostCore::Ending() {
    if (leaving_) return;
    const double now = front_.Now();
    Account();
    Speak(now);
    Present(CurrentMarks(now));
    front_.Opened(summary_);
    if (settings_.hold) Hold();
}

void HostCore::Hold() {
    holding_ = true;
    answered_ = false;
    front_.DropWaitingPresses();
    while (!answered_) {
        const double now = front_.Now();
        const double until = std::min(Turn(now), now + kHoldLook);
        keyArrived_ = false;
        if (answered_) break;
        front_.Sleep(std::max(until, now + 0.001), frameWaiting_);
    }
    holding_ = false;
}

void HostCore::Exit(int status) {
    front_.Leave(status);
    std::abort();  // a front end's Leave never comes back
}

HostKey HostCore::Key(const KeyPress& press, bool repeat) {
    if (const HostKey host = HostKeyOf(press); host != HostKey::kNone) return repeat ? HostKey::kNone : host;
    // A key held on from the turn that opened the lock repeats, and is no answer.
    if (holding_) {
        if (!repeat) answered_ = true;
        return HostKey::kNone;
    }
    GiveKey(MachineKey(press));
    // The space bar, which the game reads and does nothing with, asks for
    // the dials again.
    if (press.place == Key::kSpace && !press.ctrl && !press.alt && !press.gui && !repeat) RepeatDials();
    return HostKey::kNone;
}

void HostCore::RepeatDials() {
    if (!settings_.speak || !game_.dials) return;
    const DialsView view = game_.dials();
    if (view.selected != 0) toSay_ = Phrase(kPhrases.dials, view);
}

void HostCore::Press() {
    if (holding_) answered_ = true;
}

void HostCore::Button(HeldKeys::Holder holder, Direction direction, bool down) {
    if (holding_ && down) answered_ = true;
    held_.Button(holder, direction, down, front_.Now());
    DeliverHeldKeys(front_.Now());
}

void HostCore::Pad(HeldKeys::Holder holder, PadButton button, bool down) {
    switch (button) {
        case PadButton::kUp: return Button(holder, Direction::kUp, down);
        case PadButton::kDown: return Button(holder, Direction::kDown, down);
        case PadButton::kLeft: return Button(holder, Direction::kLeft, down);
        case PadButton::kRight: return Button(holder, Direction::kRight, down);
        case PadButton::kRepeat:
        case PadButton::kOther:
            // A press counts as it goes down; letting go is nothing.
            if (!down) return;
            Press();
            if (button == PadButton::kRepeat) RepeatDials();
            return;
    }
}

void HostCore::Stick(HeldKeys::Holder holder, StickAxis axis, double value) {
    held_.Stick(holder, axis, value, front_.Now());
    DeliverHeldKeys(front_.Now());
}

void HostCore::Forget(HeldKeys::Holder holder) { held_.Forget(holder); }

void HostCore::CloseRequested() {
    if (holding_) {
        answered_ = true;
        return;
    }
    leaving_ = true;
    EndProgram();
}

void HostCore::GiveKey(const std::string& key) {
    if (key.empty()) return;
    pc98::PushKey(key);
    given_.push_back({key, front_.Now()});
    trace::Key();
    keyArrived_ = true;
    // A new key cuts short what is still being said: a quick player is
    // never behind.
    if (settings_.speak) {
        toSay_.clear();
        front_.Say("");
    }
}

void HostCore::Account() {
    std::string last;  // the last cursor key the game read
    const std::size_t waiting = pc98::KeysWaiting();
    while (given_.size() > waiting) {
        const Given read = std::move(given_.front());
        given_.pop_front();
        if (firstKeyAt_ < 0) firstKeyAt_ = read.at;
        if (read.key == pc98::kKeyUp || read.key == pc98::kKeyDown) {
            ++summary_.turns;
            summary_.seconds = read.at - firstKeyAt_;
        }
        if (IsCursorKey(read.key)) last = read.key;
    }
    if (!settings_.speak || !game_.dials) return;
    const DialsView view = game_.dials();
    // Nothing is said before the dial loop has picked a dial.
    if (view.selected == 0) return;
    if (!dialsSaid_) {
        dialsSaid_ = true;
        toSay_ = Phrase(kPhrases.dials, view);
    }
    if (!last.empty()) {
        const bool picked = last == pc98::kKeyLeft || last == pc98::kKeyRight;
        toSay_ = Phrase(picked ? kPhrases.picked : kPhrases.turned, view);
    }
    if (view.open && !openSaid_) {
        openSaid_ = true;
        toSay_ = Phrase(kPhrases.open, view);
    }
}

double HostCore::Speak(double now) {
    if (!settings_.speak) return kNever;
    // The click stays the hint: nothing is said until its tones have been heard.
    const double tone = pc98::TheBeeper().ToneSecondsLeft();
    if (tone > 0) quietAt_ = std::max(quietAt_, now + tone + front_.SoundLag());
    if (toSay_.empty()) return kNever;
    if (now < quietAt_) return quietAt_;
    front_.Say(toSay_);
    toSay_.clear();
    return kNever;
}

void HostCore::DeliverHeldKeys(double now) {
    // On the opened lock the game reads no more: a direction is an answer.
    for (Direction direction : held_.Take(now))
        if (!holding_) GiveKey(CursorKey(direction));
}

void HostCore::AdvanceSilentBeeper(double now) {
    const SoundOut out = front_.Sound();
    if (out == SoundOut::kPlaying) {
        silentRunning_ = false;
        return;
    }
    if (!silentRunning_) {
        silentRunning_ = true;
        silentSince_ = now;
        silentFrames_ = 0;
    }
    // Counted from one start rather than summed wait by wait, so that no
    // fraction of a sample is lost at each turn.
    const double lag = out == SoundOut::kStarting ? kStartingLag : 0.0;
    const auto due = static_cast<std::int64_t>(std::floor((now - silentSince_ - lag) * pc98::kSampleRate));
    if (due <= silentFrames_) return;
    pc98::TheBeeper().Skip(static_cast<long>(due - silentFrames_));
    silentFrames_ = due;
}

void HostCore::RenderSound(std::span<std::int16_t> out) {
    pc98::TheBeeper().Render(out);
    trace::Sound(out);
    const int volume = volume_.load(std::memory_order_relaxed);
    if (volume < 100) {
        for (std::int16_t& sample : out) sample = static_cast<std::int16_t>(sample * volume / 100);
    }
}

Marks HostCore::CurrentMarks(double now) {
    // Every tone that began since the last look, heard or passed over.
    for (const pc98::TonePart& part : pc98::TheBeeper().TakeHistory()) {
        if (part.frequency <= 0) continue;
        toneBegun_ = true;
        trace::Tone();
        if (now - lastTone_ > kOneClick) front_.Clicked();
        lastTone_ = now;
    }
    Marks marks;
    if (settings_.showClick) {
        clickSign_.Follow(now, pc98::TheBeeper().ToneSecondsLeft(), toneBegun_);
        marks.click = clickSign_.Lit(now);
    }
    toneBegun_ = false;
    if (settings_.showSelected && game_.selectedCells) marks.selected = game_.selectedCells();
    return marks;
}

double HostCore::MarksDue(double now) const {
    return settings_.showClick && clickSign_.Lit(now) ? clickSign_.Until() : kNever;
}

double HostCore::PresentIfDue(double now) {
    const Marks marks = CurrentMarks(now);
    frameWaiting_ = false;
    const bool changed =
        !shownOnce_ || pc98::TheScreen().version != shownVersion_ || marks != shownMarks_ || redraw_;
    if (!changed) return kNever;
    // One frame per refresh at most: a screen that changes again sooner is
    // shown when the front end can take it.
    const double due = front_.NextFrameAt(now);
    if (now < due) {
        frameWaiting_ = true;
        return due;
    }
    Present(marks);
    return kNever;
}

void HostCore::Present(const Marks& marks) {
    const pc98::Screen& screen = pc98::TheScreen();
    Frame frame;
    frame.screenChanged = !shownOnce_ || screen.version != shownVersion_;
    frame.marksChanged = marks != shownMarks_;
    frame.marked = marks != Marks{};
    if (frame.screenChanged) pc98::Compose(screen, screen_);
    // The marks go over a copy: the machine's screen never has them.
    if (frame.marked && (frame.screenChanged || frame.marksChanged)) {
        // Made only once a mark is asked for: the assists are off by default.
        shown_ = screen_;
        DrawMarks(marks, shown_);
    }
    frame.screen = screen_;
    frame.shown = frame.marked ? std::span<const std::uint32_t>(shown_) : frame.screen;
    front_.Show(frame);
    trace::Frame();
    shownVersion_ = screen.version;
    shownMarks_ = marks;
    shownOnce_ = true;
    redraw_ = false;
}

}  // namespace bax
