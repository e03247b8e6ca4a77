// SPDX-License-Identifier: GPL-2.0-or-later
// The host in a browser: the page's canvas shows the machine's monitor, the
// page's key events, on-screen keys and controllers are the machine's
// keyboard, and an AudioWorklet plays the beeper. The game runs on the
// page's one thread; whenever the machine sits still it sleeps (ASYNCIFY
// unwinds it) and the page gets on with its events.
#pragma once

#include "host/assists.h"
#include "host/held_keys.h"
#include "platform/host.h"

#include <cstdint>
#include <vector>

namespace bax {

// The page's options for players who need them, as the page sends them.
struct WebAssists {
    bool showClick = false;
    bool showSelected = false;
    bool hold = false;
};

class WebHost final : public pc98::Host {
public:
    explicit WebHost(SelectedCells selectedCells);

    double Now() override;
    pc98::TimeOfDay Clock() override;
    void Wait(double deadline) override;
    // With the page's hold, keeps the opened lock until a key, a tap, a
    // click or a controller's button.
    void Ending() override;
    [[noreturn]] void Exit(int status) override;

    void SetAssists(const WebAssists& assists) { assists_ = assists; }
    // The player pressed something: on a held opened lock, the answer.
    void Answer() {
        if (holding_) answered_ = true;
    }

    // A key for the game arrived from the page (while the game slept).
    void KeyArrived() { keyArrived_ = true; }

    // The on-screen keys and the controllers: what holds which direction.
    // Each returns the number of keys it gave the game at once.
    int Button(HeldKeys::Holder holder, Direction direction, bool down);
    int Stick(HeldKeys::Holder holder, StickAxis axis, double value);
    void Forget(HeldKeys::Holder holder);
    // Keys the on-screen keys and controllers have given, repeats included.
    int HeldKeysGiven() const { return heldKeysGiven_; }

private:
    // Hands the held keys due by now to the game; the number given.
    int DeliverHeldKeys(double now);
    // Shows the screen if it or the marks changed and the page has not yet
    // drawn a frame since its last repaint; true when a change is left for
    // the next.
    bool PresentIfFree(const Marks& marks);
    void Present(const Marks& marks);
    // The assists' marks as they should stand at `now`, and when they next
    // change by themselves (the click's sign going out).
    Marks CurrentMarks(double now);
    double MarksDue(double now) const;

    // The sound: while the page's sound plays, the beeper is rendered a
    // little ahead of it and posted to the worklet, and only while it has
    // something to sound; returns when the next helping is due (infinity
    // when none). Without sound the clock drains the tone queue.
    double FeedSound(double now);
    void CountTones();
    void AdvanceSilentBeeper(double now, double lag);
    // Renders `frames` samples at the device's `rate` and posts them.
    void PostSound(int frames, double rate);

    std::vector<std::uint32_t> frame_;   // the composed screen, 0xRRGGBB
    std::vector<std::uint32_t> pixels_;  // as the canvas takes them
    std::uint64_t shownVersion_ = 0;
    bool shownOnce_ = false;
    bool toneBegun_ = false;  // since the click's sign last looked
    Marks shownMarks_;
    bool keyArrived_ = false;

    SelectedCells selectedCells_;
    WebAssists assists_;
    ClickSign clickSign_;
    bool holding_ = false;
    bool answered_ = false;

    HeldKeys held_;
    int heldKeysGiven_ = 0;

    // The worklet's queue ends at this frame of the device's clock.
    double queuedUntil_ = 0;
    bool feeding_ = false;      // the beeper had more to sound at the last helping
    bool wasPlaying_ = false;
    double silentSince_ = 0;    // when the clock took over the beeper
    std::int64_t silentFrames_ = 0;  // beeper frames the clock has drained since
    std::vector<std::int16_t> source_;
    std::vector<float> sound_;
    double beeperPosition_ = 0;      // where the next device frame falls, in beeper frames
    std::int64_t beeperRendered_ = 0;  // beeper frames rendered so far
};

}  // namespace bax
