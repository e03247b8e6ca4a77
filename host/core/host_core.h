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
#include "host/core/settings.h"
#include "pc98/host.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bax {

inline constexpr double kNever = std::numeric_limits<double>::infinity();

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

// How the run went, told when the lock has opened.
struct RunSummary {
    int turns = 0;       // the up and down keys the game read
    double seconds = 0;  // from the first key the game read to the turn that opened the lock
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
    void Redraw() { redraw_ = true; }
    // The settings changed while the game runs (the page's options, a
    // libretro frontend's): the assists, the hold, the voice, the volume and
    // the pace take effect at once. The window's scale and full screen are
    // the front end's own, which it reads itself.
    void ChangeSettings(const Settings& settings);

    // Fills a sound device's buffer with the beeper's next samples, at the
    // settings' volume. Safe to call from the device's own thread.
    void RenderSound(std::span<std::int16_t> out);

    bool Presented() const { return shownOnce_; }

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
    // Takes note of the keys the game has read since the last look.
    void Account();
    // Says what is waiting to be said once the beeper's tones are over;
    // returns when to look again.
    double Speak(double now);

    FrontEnd& front_;
    Settings settings_;
    std::atomic<int> volume_;
    GameView game_;

    bool keyArrived_ = false;  // since the wait began: a key for the game
    HeldKeys held_;

    // The keys handed to the game and not yet read, with when they came.
    struct Given {
        std::string key;
        double at;
    };
    std::deque<Given> given_;
    RunSummary summary_;
    double firstKeyAt_ = -1;

    // The dials spoken.
    std::string toSay_;       // waits for the beeper's tones to end
    bool dialsSaid_ = false;  // the first view of the dials has been said
    bool openSaid_ = false;
    double quietAt_ = -kNever;   // when the last tone seen will have been heard
    double lastTone_ = -kNever;  // when a tone was last seen beginning, for Clicked

    // The assists.
    ClickSign clickSign_;
    bool toneBegun_ = false;  // since the click's sign last looked

    // The frames.
    std::vector<std::uint32_t> screen_;
    std::vector<std::uint32_t> shown_;  // the same with the marks, once there are any
    std::uint64_t shownVersion_ = 0;
    Marks shownMarks_;
    bool shownOnce_ = false;
    bool redraw_ = false;
    bool frameWaiting_ = false;  // a changed frame waits for the front end

    // The beeper without a device: the queue drains by the clock.
    bool silentRunning_ = false;
    double silentSince_ = 0;
    std::int64_t silentFrames_ = 0;

    // The end.
    bool begun_ = false;     // the machine is fresh and ours
    bool leaving_ = false;   // the run is ending from outside: nothing to hold
    bool holding_ = false;   // waiting for the player after the opening
    bool answered_ = false;  // the player has answered the opened lock
};

}  // namespace bax
