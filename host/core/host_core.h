// SPDX-License-Identifier: GPL-2.0-or-later
// The host's policy, one piece under every front end. The machine hands its
// thread to the host whenever it would sit still (pc98::Host); the core
// decides what happens then: which input becomes the machine's keys, when
// the screen is shown and with which assists' marks over it, how the
// opened lock is held, how a beeper without a sound device keeps time.
//
// A front end (the desktop's window, the web page, a libretro frontend)
// does only input and output: it hands the core its events and shows,
// plays and waits as the core asks. Nothing here knows a window system.
#pragma once

#include "host/core/assists.h"
#include "host/core/game_view.h"
#include "host/core/held_keys.h"
#include "host/core/key_table.h"
#include "host/core/phrases.h"
#include "host/core/run_state.h"
#include "host/core/settings.h"
#include "pc98/host.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bax {

// One frame for the player: the machine's screen as its monitor shows it,
// and the same with the assists' marks over it. Both are pc98::kWidth x
// pc98::kHeight pixels of 0xRRGGBB (the bits above are zero).
struct Frame {
    std::span<const std::uint32_t> screen;  // the machine's own dots (what F12 saves)
    std::span<const std::uint32_t> shown;   // what the player sees: `screen`, or it with marks
    bool screenChanged = false;             // since the frame shown before
    bool marksChanged = false;
    bool marked = false;  // `shown` holds marks
};

// Whether something plays the beeper's samples, or the core must let the
// beeper's queue drain by the clock instead.
enum class SoundOut {
    kPlaying,   // a device pulls (or is fed) the samples
    kStarting,  // a device will, in a moment: the clock lags a little behind
    kNone,      // there is none
};

// A controller's buttons as the core tells them apart; each front end maps
// its own buttons to these. The d-pad's are directions; the repeat button
// (Y on a controller laid out as most are, the top one of the four) asks for
// the four dials again, as the space bar does; every button but the d-pad's
// is a press.
enum class PadButton : std::uint8_t { kUp, kDown, kLeft, kRight, kRepeat, kOther };

// The controls the machine never had, as a front end hands them over: the
// directions a controller or a finger holds and lets go (each holder known
// by a number of its own), and the presses that give the game nothing.
class Controls {
public:
    // A mouse button, a tap: nothing for the game, but the player's answer
    // to the opened lock.
    virtual void Press() = 0;
    // A direction held or let go that is no controller's button (an
    // on-screen key, a frontend's cursor key).
    virtual void Button(HeldKeys::Holder holder, Direction direction, bool down) = 0;
    // A controller's button went down or up.
    virtual void Pad(HeldKeys::Holder holder, PadButton button, bool down) = 0;
    virtual void Stick(HeldKeys::Holder holder, StickAxis axis, double value) = 0;
    // The holder has gone (unplugged, a touch cancelled): all it held is let go.
    virtual void Forget(HeldKeys::Holder holder) = 0;

protected:
    ~Controls() = default;
};

// What a front end does for the core.
class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Seconds on a steady clock; only differences matter.
    virtual double Now() = 0;
    // The local time of day, for the machine's calendar clock.
    virtual pc98::TimeOfDay Clock() = 0;

    // Hands the core whatever input has come, without waiting.
    virtual void TakeInput() = 0;
    // The front end's own work at `now` (feeding its sound, say), done at
    // every turn of a wait; returns when it wants the next turn.
    virtual double Tend(double now) {
        (void)now;
        return kNever;
    }
    virtual SoundOut Sound() = 0;
    // When the next frame may be shown: `now` or earlier when at once;
    // kNever when the front end wakes the core itself once it may (Sleep's
    // `frameWaiting`).
    virtual double NextFrameAt(double now) { return now; }
    virtual void Show(const Frame& frame) = 0;
    // Sleeps until `until` (a value of Now()) or until input comes, handing
    // it to the core; with `frameWaiting`, also once a frame may be shown.
    // May return early.
    virtual void Sleep(double until, bool frameWaiting) = 0;
    // Presses that came before the opened lock was held are no answer to
    // it: a front end that keeps a queue of events drops them.
    virtual void DropWaitingPresses() {}
    // The machine's error report (pc98::Host::Reported), for a front end
    // whose player does not see standard error.
    virtual void Reported(std::string_view line) { (void)line; }
    // The run is over: release everything and leave with this status.
    [[noreturn]] virtual void Leave(int status) = 0;

    // How long after the beeper renders a sample the player hears it: the
    // spoken dials wait that much past the last tone, never to speak over it.
    virtual double SoundLag() { return 0.05; }
    // Says `text` for a player who cannot see the screen, cutting short
    // whatever is still being said; "" only stops it.
    virtual void Say(std::string_view text) { (void)text; }
    // A click of the game's has just begun to sound.
    virtual void Clicked() {}
    // The lock has opened.
    virtual void Opened(const RunSummary& summary) { (void)summary; }
};

class HostCore final : public pc98::Host, public Controls {
public:
    HostCore(FrontEnd& front, const Settings& settings, GameView game = TheGame());
    HostCore(const HostCore&) = delete;
    HostCore& operator=(const HostCore&) = delete;

    // The run: the game from a fresh machine, with the player's command line
    // (the combination, or nothing), until it ends through Exit.
    [[noreturn]] void Run(std::span<const std::string> arguments);
    // Makes the machine and the game fresh, with this core their host. Run
    // does it first, unless the front end did already: one whose input may
    // come before the game first runs (a libretro frontend's first frame).
    void Begin();

    // The machine's side.
    double Now() override { return front_.Now(); }
    pc98::TimeOfDay Clock() override { return front_.Clock(); }
    void Wait(double deadline) override;
    // Shows the game's last screen (with BAX_FAST the opened lock was never
    // shown), and with the hold keeps it until the player answers.
    void Ending() override;
    void Reported(std::string_view line) override { front_.Reported(line); }
    [[noreturn]] void Exit(int status) override;

    // The front end's input.

    // A key of the keyboard, pressed or repeating: for the game, or the
    // host's own key, which the front end then carries out.
    HostKey Key(const KeyPress& press, bool repeat);
    void Press() override;
    void Button(HeldKeys::Holder holder, Direction direction, bool down) override;
    void Pad(HeldKeys::Holder holder, PadButton button, bool down) override;
    void Stick(HeldKeys::Holder holder, StickAxis axis, double value) override;
    void Forget(HeldKeys::Holder holder) override;
    // The window closed, or the system asks the run to end: the run ends as
    // the game's own end does; on the opened lock it is the player's answer.
    void CloseRequested();
    // The player asks to hear the four dials again (with the spoken dials).
    void RepeatDials();
    // The front end lost its picture (a window exposed, a device reset):
    // the frame is shown again at the next chance.
    void Redraw() { state_.redraw = true; }
    // The settings changed while the game runs (the page's options, a
    // libretro frontend's): the assists, the hold, the voice, the volume and
    // the pace take effect at once. The window's scale and full screen are
    // the front end's own, which it reads itself.
    void ChangeSettings(const Settings& settings);

    // Fills a sound device's buffer with the beeper's next samples, at the
    // settings' volume. Safe to call from the device's own thread.
    void RenderSound(std::span<std::int16_t> out);

    bool Presented() const { return state_.shownOnce; }

    // Saving the run and entering it again (run_state.h), for a front end
    // whose player saves states: the libretro core.

    // Where the game is parked.
    RunPlace Place() const { return state_.place; }
    // Whether the game is parked where it can be entered again.
    bool CanSave() const;
    // The run into `state`, in place, when CanSave and the run holds no
    // more than a saved run holds; false (and `state` no run) otherwise.
    bool Save(RunState& state) const;
    // On the game's thread, in place of the program's start: enters the
    // game at the place `state` was saved, the run as it was there, and
    // parks it as it was parked. The game starts again from its top, quick
    // and undrawn, to its first key poll when that is the place, so that
    // its stack is its own; the saved run then replaces everything the start
    // did. `arguments` are the run's command line, as at its start;
    // `state` must last until the game first parks.
    [[noreturn]] void Resume(const RunState& state, std::span<const std::string> arguments);
    // Puts the run back as `state` holds it, without entering the game
    // again, when the game is parked where `state` was saved (a key poll,
    // the hold) in a run from the same start: the game's stack is then the
    // one `state`'s was, and the wait it is parked in takes the saved one's
    // deadline. None, and nothing done, elsewhere; else whether the frame
    // Shown() is the one shown before.
    std::optional<bool> RestoreInPlace(const RunState& state);
    // After Resume's first park: whether the game found the place it was
    // saved at (a start that came to another place, or to another lock,
    // makes a state that no run of this program wrote).
    bool ResumeFailed() const { return resumeFailed_; }
    // While quiet, a frame is counted and handed over as always but neither
    // composed nor marked: a front end playing a saved run forward does not
    // draw the pictures it passes. Once quiet ends, the last frame presented
    // is composed, and is Shown(); or taken from `before`, a host core about
    // to go whose last frame was the same screen. Returns whether the frame
    // Shown() is the one `before` showed.
    bool SetQuiet(bool quiet, HostCore* before = nullptr);
    // The frame the front end was last handed, with its marks.
    std::span<const std::uint32_t> Shown() const;

private:
    // One turn of a wait at `now`; returns when the next is due.
    double Turn(double now);
    void AdvanceSilentBeeper(double now);
    void DeliverHeldKeys(double now);
    void GiveKey(const std::string& key);
    Marks CurrentMarks(double now);
    double MarksDue(double now) const;
    // Shows the screen if it or the marks changed and the front end can
    // take a frame; returns when the next frame is due (kNever if none).
    double PresentIfDue(double now);
    void Present(const Marks& marks);
    void Hold();
    // The hold's loop, parked first as a resumed hold was.
    void KeepHolding(bool resumed);
    // Takes note of the keys the game has read since the last look.
    void Account();
    // Says what is waiting to be said once the beeper's tones are over;
    // returns when to look again.
    double Speak(double now);
    // Parks the game at `place` until the front end wakes it.
    void Park(RunPlace place, double until);
    // Puts the saved run back in place of everything, its frame owed to
    // Compose; with `keepLock`, the lock as it stands is kept (the start
    // that entered the game again set it).
    void Restore(const RunState& state, bool keepLock);
    void Compose();

    FrontEnd& front_;
    Settings settings_;
    std::atomic<int> volume_;
    GameView game_;
    HostCoreState state_;

    // The frames.
    std::vector<std::uint32_t> screen_;
    std::vector<std::uint32_t> shown_;  // the same with the marks, once there are any
    // The machine's screen as last presented, for the frame composed after
    // a quiet stretch and for a run that has ended, whose end clears the
    // machine's.
    pc98::Screen presented_;
    bool quiet_ = false;
    bool screenOwed_ = false;   // screen_ is not yet the presented screen composed
    bool composeOwed_ = false;  // nor shown_ marked

    bool begun_ = false;  // the machine is fresh and ours

    // A run being entered again: put back at the first key poll.
    const RunState* resume_ = nullptr;
    bool resumeFailed_ = false;
};

}  // namespace bax
