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
#include <utility>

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

// Whether two screens show the same: what Compose reads of them.
bool SameDots(const pc98::Screen& a, const pc98::Screen& b) {
    return a.graphicsOn == b.graphicsOn && a.functionKeyLine == b.functionKeyLine && a.cells == b.cells &&
           (!a.graphicsOn || a.pixels == b.pixels);
}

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
        state_.toSay.clear();
        front_.Say("");
    }
    settings_ = settings;
    volume_ = settings.volume;
    pc98::SetPaced(!settings.fast);
    // The marks follow at once, even while the game sleeps.
    state_.keyArrived = true;
}

void HostCore::Wait(double deadline) {
    if (resume_ != nullptr) {
        // A resumed run's start has come to its first key poll: the saved
        // run takes over here, parked in the wait it was saved in.
        const RunState& state = *std::exchange(resume_, nullptr);
        // Only a program that waited for something before its dial loop
        // could come elsewhere; then the run is not this one.
        if (!pc98::KeyPollWaiting()) {
            resumeFailed_ = true;
            for (;;) front_.Sleep(kNever, false);
        }
        Restore(state, true);
        if (!quiet_) Compose();
        Park(RunPlace::kKeyPoll, state_.waitUntil);
        // The wait's deadline is the saved one (here, and after every park:
        // a run put back in place is parked in another wait).
        deadline = state_.waitDeadline;
    } else {
        front_.TakeInput();
    }
    for (;;) {
        const double now = front_.Now();
        double until = std::min(deadline, Turn(now));
        // A key goes back to the game at once, so that it answers the player
        // within the frame; the frame it draws is shown at the next wait.
        if (state_.keyArrived) {
            state_.keyArrived = false;
            return;
        }
        if (now >= deadline) return;
        // A wake-up for anything but the deadline never spins.
        if (until < deadline) until = std::max(until, now + 0.001);
        state_.waitDeadline = deadline;
        Park(pc98::KeyPollWaiting() ? RunPlace::kKeyPoll : RunPlace::kElsewhere, until);
        deadline = state_.waitDeadline;
    }
}

void HostCore::Park(RunPlace place, double until) {
    state_.place = place;
    state_.waitUntil = until;
    front_.Sleep(until, state_.frameWaiting);
    state_.place = RunPlace::kRunning;
}

double HostCore::Turn(double now) {
    const double tended = front_.Tend(now);
    AdvanceSilentBeeper(now);
    DeliverHeldKeys(now);
    Account();
    const double frameDue = PresentIfDue(now);
    const double speechDue = Speak(now);
    return std::min({tended, frameDue, state_.held.NextDue(), MarksDue(now), speechDue});
}

void HostCore::Ending() {
    if (state_.leaving) return;
    // A resumed hold goes on where it was saved.
    if (state_.holding) return KeepHolding(true);
    const double now = front_.Now();
    Account();
    Speak(now);
    Present(CurrentMarks(now));
    front_.Opened(state_.summary);
    if (settings_.hold) Hold();
}

void HostCore::Hold() {
    state_.holding = true;
    state_.answered = false;
    front_.DropWaitingPresses();
    trace::Hold();
    KeepHolding(false);
}

void HostCore::KeepHolding(bool resumed) {
    if (resumed) Park(RunPlace::kHold, state_.waitUntil);
    while (!state_.answered) {
        const double now = front_.Now();
        const double until = std::min(Turn(now), now + kHoldLook);
        state_.keyArrived = false;
        if (state_.answered) break;
        Park(RunPlace::kHold, std::max(until, now + 0.001));
    }
    state_.holding = false;
}

void HostCore::Exit(int status) {
    state_.status = status;
    state_.place = RunPlace::kEnded;
    front_.Leave(status);
    std::abort();  // a front end's Leave never comes back
}

HostKey HostCore::Key(const KeyPress& press, bool repeat) {
    if (const HostKey host = HostKeyOf(press); host != HostKey::kNone) return repeat ? HostKey::kNone : host;
    // A key held on from the turn that opened the lock repeats, and is no answer.
    if (state_.holding) {
        if (!repeat) state_.answered = true;
        return HostKey::kNone;
    }
    const std::string key = MachineKey(press);
    // A held key that turns nothing repeats into the game as on the machine,
    // but cuts nothing short: a held space bar's dials are heard to their end.
    GiveKey(key, !repeat || IsCursorKey(key));
    // The space bar, which the game reads and does nothing with, asks for
    // the dials again, once however long it is held.
    if (press.place == Key::kSpace && !press.ctrl && !press.alt && !press.gui && !repeat) RepeatDials();
    return HostKey::kNone;
}

void HostCore::RepeatDials() {
    if (!settings_.speak || !game_.dials) return;
    const DialsView view = game_.dials();
    if (view.selected != 0) state_.toSay = Phrase(kPhrases.dials, view);
}

void HostCore::Press() {
    if (state_.holding) state_.answered = true;
}

void HostCore::Button(HeldKeys::Holder holder, Direction direction, bool down) {
    if (state_.holding && down) state_.answered = true;
    state_.held.Button(holder, direction, down, front_.Now());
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
    state_.held.Stick(holder, axis, value, front_.Now());
    DeliverHeldKeys(front_.Now());
}

void HostCore::Forget(HeldKeys::Holder holder) { state_.held.Forget(holder); }

void HostCore::CloseRequested() {
    if (state_.holding) {
        state_.answered = true;
        return;
    }
    state_.leaving = true;
    EndProgram();
}

void HostCore::GiveKey(const std::string& key, bool cuts) {
    if (key.empty()) return;
    pc98::PushKey(key);
    state_.given.push_back({key, front_.Now()});
    trace::Key();
    state_.keyArrived = true;
    // A new key cuts short what is still being said: a quick player is
    // never behind.
    if (settings_.speak && cuts) {
        state_.toSay.clear();
        front_.Say("");
    }
}

void HostCore::Account() {
    std::string last;  // the last cursor key the game read
    const std::size_t waiting = pc98::KeysWaiting();
    while (state_.given.size() > waiting) {
        const HostCoreState::Given read = std::move(state_.given.front());
        state_.given.pop_front();
        if (state_.firstKeyAt < 0) state_.firstKeyAt = read.at;
        if (read.key == pc98::kKeyUp || read.key == pc98::kKeyDown) {
            ++state_.summary.turns;
            state_.summary.seconds = read.at - state_.firstKeyAt;
        }
        if (IsCursorKey(read.key)) last = read.key;
    }
    if (!settings_.speak || !game_.dials) return;
    const DialsView view = game_.dials();
    // Nothing is said before the dial loop has picked a dial.
    if (view.selected == 0) return;
    if (!state_.dialsSaid) {
        state_.dialsSaid = true;
        state_.toSay = Phrase(kPhrases.dials, view);
    }
    if (!last.empty()) {
        const bool picked = last == pc98::kKeyLeft || last == pc98::kKeyRight;
        state_.toSay = Phrase(picked ? kPhrases.picked : kPhrases.turned, view);
    }
    if (view.open && !state_.openSaid) {
        state_.openSaid = true;
        state_.toSay = Phrase(kPhrases.open, view);
    }
}

double HostCore::Speak(double now) {
    if (!settings_.speak) return kNever;
    // The click stays the hint: nothing is said until its tones have been heard.
    const double tone = pc98::TheBeeper().ToneSecondsLeft();
    if (tone > 0) state_.quietAt = std::max(state_.quietAt, now + tone + front_.SoundLag());
    // A device whose thread took the tones late plays them late too.
    state_.quietAt =
        std::max(state_.quietAt, heardUntil_.load(std::memory_order_relaxed) + front_.SoundLag());
    if (state_.toSay.empty()) return kNever;
    if (now < state_.quietAt) return state_.quietAt;
    front_.Say(state_.toSay);
    state_.toSay.clear();
    return kNever;
}

void HostCore::DeliverHeldKeys(double now) {
    // On the opened lock the game reads no more: a direction is an answer.
    for (Direction direction : state_.held.Take(now))
        if (!state_.holding) GiveKey(CursorKey(direction));
}

void HostCore::AdvanceSilentBeeper(double now) {
    const SoundOut out = front_.Sound();
    if (out == SoundOut::kPlaying) {
        state_.silentRunning = false;
        return;
    }
    if (!state_.silentRunning) {
        state_.silentRunning = true;
        state_.silentSince = now;
        state_.silentFrames = 0;
    }
    // Counted from one start rather than summed wait by wait, so that no
    // fraction of a sample is lost at each turn.
    const double lag = out == SoundOut::kStarting ? kStartingLag : 0.0;
    const auto due =
        static_cast<std::int64_t>(std::floor((now - state_.silentSince - lag) * pc98::kSampleRate));
    if (due <= state_.silentFrames) return;
    pc98::TheBeeper().Skip(static_cast<long>(due - state_.silentFrames));
    state_.silentFrames = due;
}

void HostCore::RenderSound(std::span<std::int16_t> out) {
    pc98::Beeper& beeper = pc98::TheBeeper();
    // A buffer with a tone in it is heard until its end at the soonest; said
    // before it is rendered, so that the spoken dials never find the tone
    // rendered and the device's time not yet told.
    if (beeper.ToneSecondsLeft() > 0)
        heardUntil_.store(front_.Now() + static_cast<double>(out.size()) / pc98::kSampleRate,
                          std::memory_order_relaxed);
    beeper.Render(out);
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
        state_.toneBegun = true;
        trace::Tone();
        if (now - state_.lastTone > kOneClick) front_.Clicked();
        state_.lastTone = now;
    }
    Marks marks;
    if (settings_.showClick) {
        state_.clickSign.Follow(now, pc98::TheBeeper().ToneSecondsLeft(), state_.toneBegun);
        marks.click = state_.clickSign.Lit(now);
    }
    state_.toneBegun = false;
    if (settings_.showSelected && game_.selectedCells) marks.selected = game_.selectedCells();
    return marks;
}

double HostCore::MarksDue(double now) const {
    return settings_.showClick && state_.clickSign.Lit(now) ? state_.clickSign.Until() : kNever;
}

double HostCore::PresentIfDue(double now) {
    const Marks marks = CurrentMarks(now);
    state_.frameWaiting = false;
    const bool changed = !state_.shownOnce || pc98::TheScreen().version != state_.shownVersion ||
                         marks != state_.shownMarks || state_.redraw;
    if (!changed) return kNever;
    // One frame per refresh at most: a screen that changes again sooner is
    // shown when the front end can take it.
    const double due = front_.NextFrameAt(now);
    if (now < due) {
        state_.frameWaiting = true;
        return due;
    }
    Present(marks);
    return kNever;
}

void HostCore::Present(const Marks& marks) {
    const pc98::Screen& screen = pc98::TheScreen();
    Frame frame;
    frame.screenChanged = !state_.shownOnce || screen.version != state_.shownVersion;
    frame.marksChanged = marks != state_.shownMarks;
    frame.marked = marks != Marks{};
    // Kept, as the end of a run clears it and a quiet stretch draws nothing.
    if (frame.screenChanged) presented_ = screen;
    if (quiet_) {
        // Counted, not drawn: the last one is composed once quiet ends.
        screenOwed_ = screenOwed_ || frame.screenChanged;
        composeOwed_ = composeOwed_ || frame.screenChanged || frame.marksChanged;
    } else {
        if (frame.screenChanged) pc98::Compose(screen, screen_);
        // The marks go over a copy: the machine's screen never has them.
        if (frame.marked && (frame.screenChanged || frame.marksChanged)) {
            // Made only once a mark is asked for: the assists are off by default.
            shown_ = screen_;
            DrawMarks(marks, shown_);
        }
    }
    frame.screen = screen_;
    frame.shown = frame.marked ? std::span<const std::uint32_t>(shown_) : frame.screen;
    front_.Show(frame);
    trace::Frame();
    state_.shownVersion = screen.version;
    state_.shownMarks = marks;
    state_.shownOnce = true;
    state_.redraw = false;
}

bool HostCore::CanSave() const {
    switch (state_.place) {
        case RunPlace::kKeyPoll:
        case RunPlace::kHold:
            // The screen as the player sees it: nothing waits to be shown.
            return state_.shownOnce && !state_.frameWaiting &&
                   state_.shownVersion == pc98::TheScreen().version;
        case RunPlace::kEnded: return true;
        default: return false;
    }
}

bool HostCore::Save(RunState& state) const {
    if (!CanSave()) return false;
    pc98::SaveMachine(state.machine);
    if (state_.place == RunPlace::kEnded) state.machine.screen = presented_;
    state.game = SaveGame();
    state.host = state_;
    state.host.heardUntil = heardUntil_.load(std::memory_order_relaxed);
    return FitsRunState(state);
}

void HostCore::Resume(const RunState& state, std::span<const std::string> arguments) {
    switch (state.host.place) {
        case RunPlace::kKeyPoll:
            // The program's own start, unpaced and drawing nothing (it
            // waits for nothing before its first key poll), so that the
            // game's stack is the one a key poll has; Wait then puts the run back.
            resume_ = &state;
            pc98::SetPaced(false);
            RunProgram(arguments);
        case RunPlace::kHold:
            Restore(state, false);
            if (!quiet_) Compose();
            EndProgram();
        default:
            Restore(state, false);
            if (!quiet_) Compose();
            Exit(state_.status);
    }
}

std::optional<bool> HostCore::RestoreInPlace(const RunState& state) {
    const RunPlace place = state.host.place;
    if ((place != RunPlace::kKeyPoll && place != RunPlace::kHold) || state_.place != place)
        return std::nullopt;
    // The frame composed already, when the screen is the same.
    const bool same = state_.shownOnce && SameDots(presented_, state.machine.screen);
    const Marks marks = state_.shownMarks;
    Restore(state, place == RunPlace::kKeyPoll);
    if (same && state_.shownOnce) screenOwed_ = false;
    if (!quiet_ && composeOwed_) Compose();
    return same && state_.shownOnce && marks == state_.shownMarks;
}

void HostCore::Restore(const RunState& state, bool keepLock) {
    // At a key poll, the lock is the one the run's start set.
    const GameState started = SaveGame();
    pc98::RestoreMachine(state.machine);
    GameState game = state.game;
    if (keepLock) {
        game.combination = started.combination;
        game.soundOff = started.soundOff;
    }
    RestoreGame(game);
    state_ = state.host;
    heardUntil_.store(state.host.heardUntil, std::memory_order_relaxed);
    presented_ = state.machine.screen;
    screenOwed_ = state_.shownOnce;
    composeOwed_ = state_.shownOnce;
}

bool HostCore::SetQuiet(bool quiet, HostCore* before) {
    quiet_ = quiet;
    if (quiet_) return false;
    // A saved run loaded over the run it was saved from (run-ahead, rewind)
    // most often shows the same screen: its frame is taken, not drawn again.
    const bool taken = composeOwed_ && screenOwed_ && before != nullptr && before->state_.shownOnce &&
                       SameDots(before->presented_, presented_);
    if (taken) {
        std::swap(screen_, before->screen_);
        screenOwed_ = false;
    }
    if (composeOwed_) Compose();
    if (before == nullptr) return false;
    if (taken) return before->state_.shownMarks == state_.shownMarks;
    const std::span<const std::uint32_t> mine = Shown(), theirs = before->Shown();
    return std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end());
}

void HostCore::Compose() {
    if (screenOwed_) pc98::Compose(presented_, screen_);
    if (state_.shownMarks != Marks{}) {
        shown_ = screen_;
        DrawMarks(state_.shownMarks, shown_);
    }
    screenOwed_ = false;
    composeOwed_ = false;
}

std::span<const std::uint32_t> HostCore::Shown() const {
    if (state_.shownMarks != Marks{}) return shown_;
    return screen_;
}

}  // namespace bax
