// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/web/web_host.h"

#include "host/web/browser_keys.h"
#include "host/system.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/tones.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

// The page's side of the host (index.html, Module.bax) does the drawing,
// the timers and the sound device; these are the calls into it.

// True when the page has drawn no frame since its last repaint.
EM_JS(int, bax_frame_free, (), { return Module.bax.frameFree() ? 1 : 0; });

// Draws 640 x 400 RGBA pixels: the machine's screen (`marked` 0), or the
// same with the assists' marks over it (1), which the page then shows
// instead, until it is told there are none (2, with no pixels).
EM_JS(void, bax_show, (const void* rgba, int bytes, int marked), {
    Module.bax.show(HEAPU8.subarray(rgba, rgba + bytes), marked);
});

// The page's options for players who need them, as bax_assists takes them.
EM_JS(int, bax_page_assists, (), { return Module.bax.assists(); });

// Frames the page's sound has played, by its own clock: -1 while it is
// not playing (not yet started, or its worklet still loading), -2 on a page
// that has no sound at all.
EM_JS(double, bax_sound_clock, (), { return Module.bax.soundClock(); });

// The sound's frames a second.
EM_JS(double, bax_sound_rate, (), { return Module.bax.soundRate(); });

// Hands `frames` samples, floats from -1 to 1, to the sound's worklet, to be
// played after those it already has.
EM_JS(void, bax_sound_post, (const float* samples, int frames), {
    Module.bax.soundPost(HEAPF32.subarray(samples >> 2, (samples >> 2) + frames));
});

// Tells the page how many tones the beeper has begun since it last heard,
// played or passed over while the page's thread was held up.
EM_JS(void, bax_tones_begun, (int count), { Module.bax.tonesBegun(count); });

// Sleeps until `ms` have passed, a key arrives or, if asked, the next
// repaint. The run may end before the game sleeps again; its end is no error.
EM_JS(void, bax_sleep, (double ms, int untilRepaint), {
    Asyncify.handleSleep(function(wakeUp) {
        Module.bax.sleep(ms, untilRepaint != 0, function() {
            try {
                wakeUp();
            } catch (e) {
                if (!(e instanceof ExitStatus)) throw e;
            }
        });
    });
});

namespace bax {
namespace {

WebHost* theHost = nullptr;

constexpr double kNever = std::numeric_limits<double>::infinity();

// With the page's sound not yet playing, the clock drains the tone queue
// only what is this much older, so that a sound that takes a moment to
// start still plays the title's first click.
constexpr double kSilentLag = 0.3;

// The worklet is given this much sound ahead of its clock, and more once
// less than the second figure is left: enough for the page's thread to
// come back in time, little enough that the game's idea of the tone queue
// keeps close to what is heard.
constexpr double kSoundLead = 0.05;
constexpr double kSoundRefill = 0.03;

// A key's names come over in here, `code` then `key`, each ending in a zero.
char keyText[2][64];

}  // namespace

WebHost::WebHost(SelectedCells selectedCells) : selectedCells_(std::move(selectedCells)) {
    theHost = this;
    frame_.resize(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pixels_.resize(frame_.size());
    silentSince_ = Now();
    const int assists = bax_page_assists();
    assists_ = {(assists & 1) != 0, (assists & 2) != 0, (assists & 4) != 0};
}

double WebHost::Now() { return emscripten_get_now() / 1000.0; }

pc98::TimeOfDay WebHost::Clock() { return sys::LocalTimeOfDay(); }

void WebHost::Wait(double deadline) {
    for (;;) {
        const double now = Now();
        const double soundDue = FeedSound(now);
        CountTones();
        DeliverHeldKeys(now);
        const bool screenWaiting = PresentIfFree(CurrentMarks(now));
        // A key goes back to the game at once; the frame it draws is shown
        // at the next wait.
        if (keyArrived_) {
            keyArrived_ = false;
            return;
        }
        if (now >= deadline) return;
        const double until = std::min({deadline, soundDue, held_.NextDue(), MarksDue(now)});
        // A wake-up for the sound or a repeat never spins: a millisecond at least.
        double ms = (until - now) * 1000.0;
        if (until < deadline) ms = std::max(ms, 1.0);
        bax_sleep(ms, screenWaiting ? 1 : 0);
    }
}

void WebHost::Ending() {
    if (!assists_.hold) return;
    holding_ = true;
    answered_ = false;
    while (!answered_) {
        const double now = Now();
        const double soundDue = FeedSound(now);
        CountTones();
        // Keys still come, to a game that reads no more.
        DeliverHeldKeys(now);
        keyArrived_ = false;
        const bool screenWaiting = PresentIfFree(CurrentMarks(now));
        if (answered_) break;
        const double until = std::min({now + 0.25, soundDue, MarksDue(now)});
        bax_sleep(std::max((until - now) * 1000.0, 1.0), screenWaiting ? 1 : 0);
    }
    holding_ = false;
}

void WebHost::Exit(int status) {
    // The last screen is shown at once, as the machine's own: the page
    // stops with it.
    Present(Marks{});
    // The page hears of the end through Module.onExit.
    emscripten_force_exit(status);
    __builtin_unreachable();
}

int WebHost::Button(HeldKeys::Holder holder, Direction direction, bool down) {
    const double now = Now();
    held_.Button(holder, direction, down, now);
    return DeliverHeldKeys(now);
}

int WebHost::Stick(HeldKeys::Holder holder, StickAxis axis, double value) {
    const double now = Now();
    held_.Stick(holder, axis, value, now);
    return DeliverHeldKeys(now);
}

void WebHost::Forget(HeldKeys::Holder holder) { held_.Forget(holder); }

int WebHost::DeliverHeldKeys(double now) {
    const std::vector<Direction> keys = held_.Take(now);
    for (Direction direction : keys) pc98::PushKey(CursorKey(direction));
    if (!keys.empty()) keyArrived_ = true;
    heldKeysGiven_ += static_cast<int>(keys.size());
    return static_cast<int>(keys.size());
}

bool WebHost::PresentIfFree(const Marks& marks) {
    const bool changed = !shownOnce_ || pc98::TheScreen().version != shownVersion_ || marks != shownMarks_;
    if (!changed) return false;
    // One frame per repaint: a screen that changes again sooner is shown
    // when the page repaints.
    if (bax_frame_free() == 0) return true;
    Present(marks);
    return false;
}

namespace {

// The canvas takes bytes R, G, B, A: on this little-endian machine,
// 0xAABBGGRR.
void ToCanvas(std::span<const std::uint32_t> frame, std::span<std::uint32_t> pixels) {
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const std::uint32_t pixel = frame[i];
        pixels[i] = 0xFF000000u | (pixel & 0x0000FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
    }
}

}  // namespace

void WebHost::Present(const Marks& marks) {
    const pc98::Screen& screen = pc98::TheScreen();
    const int bytes = static_cast<int>(pixels_.size() * sizeof(std::uint32_t));
    const bool screenChanged = !shownOnce_ || screen.version != shownVersion_;
    if (screenChanged) {
        pc98::Compose(screen, frame_);
        ToCanvas(frame_, pixels_);
        bax_show(pixels_.data(), bytes, 0);
    }
    // The marks go over a copy: the page's canvas of the machine's screen,
    // which its screenshots save, never has them.
    const bool marked = marks != Marks{};
    if (marked && (screenChanged || marks != shownMarks_)) {
        std::vector<std::uint32_t> over = frame_;
        DrawMarks(marks, over);
        ToCanvas(over, pixels_);
        bax_show(pixels_.data(), bytes, 1);
    } else if (!marked && shownMarks_ != Marks{}) {
        bax_show(nullptr, 0, 2);
    }
    shownVersion_ = screen.version;
    shownOnce_ = true;
    shownMarks_ = marks;
}

Marks WebHost::CurrentMarks(double now) {
    Marks marks;
    if (assists_.showClick) {
        clickSign_.Follow(now, pc98::TheBeeper().ToneSecondsLeft(), toneBegun_);
        marks.click = clickSign_.Lit(now);
    }
    toneBegun_ = false;
    if (assists_.showSelected && selectedCells_) marks.selected = selectedCells_();
    return marks;
}

double WebHost::MarksDue(double now) const {
    return assists_.showClick && clickSign_.Lit(now) ? clickSign_.Until() : kNever;
}

double WebHost::FeedSound(double now) {
    const double clock = bax_sound_clock();
    if (clock < 0) {
        if (wasPlaying_) {
            silentSince_ = now;
            silentFrames_ = 0;
            wasPlaying_ = false;
        }
        // A page that will never sound need not wait for its sound.
        AdvanceSilentBeeper(now, clock < -1.5 ? 0.0 : kSilentLag);
        return kNever;
    }
    const double rate = bax_sound_rate();
    if (!(rate > 0)) return kNever;
    if (!wasPlaying_) {
        wasPlaying_ = true;
        queuedUntil_ = clock;
        feeding_ = false;
    }
    if (queuedUntil_ < clock) {
        // The worklet ran dry. In the middle of a sound, the page's thread
        // was held up: the beeper passes over what could not be played, so
        // that the tones keep time. After a silence it just starts afresh.
        if (feeding_) {
            const auto skipped = static_cast<long>(std::llround((clock - queuedUntil_) * pc98::kSampleRate / rate));
            pc98::TheBeeper().Skip(skipped);
            beeperRendered_ += skipped;
            beeperPosition_ = static_cast<double>(beeperRendered_);
        }
        queuedUntil_ = clock;
    }
    // An idle beeper is not rendered: the worklet plays silence by itself,
    // and nothing wakes the page while the player thinks.
    if (pc98::TheBeeper().Waiting() == 0) {
        feeding_ = false;
        return kNever;
    }
    if (queuedUntil_ - clock < kSoundRefill * rate) {
        const int frames = static_cast<int>(std::ceil(clock + kSoundLead * rate - queuedUntil_));
        PostSound(frames, rate);
        queuedUntil_ += frames;
    }
    feeding_ = pc98::TheBeeper().Waiting() > 0;
    if (!feeding_) return kNever;
    return now + (queuedUntil_ - clock) / rate - kSoundRefill;
}

void WebHost::CountTones() {
    int begun = 0;
    for (const pc98::TonePart& part : pc98::TheBeeper().TakeHistory()) begun += part.frequency > 0;
    if (begun > 0) {
        bax_tones_begun(begun);
        toneBegun_ = true;
    }
}

void WebHost::AdvanceSilentBeeper(double now, double lag) {
    const auto due = static_cast<std::int64_t>(std::floor((now - silentSince_ - lag) * pc98::kSampleRate));
    if (due <= silentFrames_) return;
    const std::int64_t frames = due - silentFrames_;
    pc98::TheBeeper().Skip(static_cast<long>(frames));
    silentFrames_ = due;
    beeperRendered_ += frames;
    beeperPosition_ = static_cast<double>(beeperRendered_);
}

void WebHost::PostSound(int frames, double rate) {
    if (frames <= 0) return;
    sound_.resize(static_cast<std::size_t>(frames));
    // The beeper renders at 48 kHz; a device at another rate takes the
    // nearest sample, which a square wave bears well.
    const double step = pc98::kSampleRate / rate;
    const std::int64_t base = beeperRendered_;
    const auto last = static_cast<std::int64_t>(std::floor(beeperPosition_ + (frames - 1) * step));
    if (last >= base) {
        source_.resize(static_cast<std::size_t>(last - base + 1));
        pc98::TheBeeper().Render(source_);
        beeperRendered_ = last + 1;
    }
    const std::int16_t held = source_.empty() ? 0 : source_.back();
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<std::int64_t>(std::floor(beeperPosition_ + i * step));
        const std::int16_t sample =
            at >= base && at <= last ? source_[static_cast<std::size_t>(at - base)] : held;
        sound_[static_cast<std::size_t>(i)] = static_cast<float>(sample) / 32768.0f;
    }
    beeperPosition_ += frames * step;
    bax_sound_post(sound_.data(), frames);
}

}  // namespace bax

// The page's calls into the host.
extern "C" {

EMSCRIPTEN_KEEPALIVE char* bax_key_text() { return &bax::keyText[0][0]; }

// One keydown, its names in bax_key_text. Flags: 1 Shift, 2 Ctrl, 4 Alt or
// AltGr, 8 Meta, 16 Caps Lock. Answers 1 when the game got a key, plus 2 when
// the browser must not act on it.
EMSCRIPTEN_KEEPALIVE int bax_key(int flags) {
    auto& text = bax::keyText;
    text[0][sizeof text[0] - 1] = 0;
    text[1][sizeof text[1] - 1] = 0;
    bax::BrowserKey key;
    key.code = text[0];
    key.key = text[1];
    key.shift = (flags & 1) != 0;
    key.ctrl = (flags & 2) != 0;
    key.alt = (flags & 4) != 0;
    key.meta = (flags & 8) != 0;
    key.capsLock = (flags & 16) != 0;
    const std::string machine = bax::MachineKey(key);
    // Ctrl's shortcuts stay the browser's; anything else the game took is
    // the game's alone.
    bool hold = bax::IsPageMovingKey(key) || (!machine.empty() && !key.ctrl);
    if (!machine.empty() && bax::theHost != nullptr) {
        pc98::PushKey(machine);
        bax::theHost->KeyArrived();
    }
    return (machine.empty() || bax::theHost == nullptr ? 0 : 1) | (hold ? 2 : 0);
}

// An on-screen key or a controller's d-pad button, by direction (0 up,
// 1 down, 2 left, 3 right), held down or let go by `holder` (a touch, a
// controller). Answers the number of keys the game got at once.
EMSCRIPTEN_KEEPALIVE int bax_button(int holder, int direction, int down) {
    if (bax::theHost == nullptr || direction < 0 || direction > 3) return 0;
    return bax::theHost->Button(static_cast<bax::HeldKeys::Holder>(holder),
                                static_cast<bax::Direction>(direction), down != 0);
}

// A controller's left stick: axis 0 across, 1 up and down, from -1 to 1.
EMSCRIPTEN_KEEPALIVE int bax_stick(int holder, int axis, double value) {
    if (bax::theHost == nullptr || axis < 0 || axis > 1) return 0;
    return bax::theHost->Stick(static_cast<bax::HeldKeys::Holder>(holder),
                               axis == 0 ? bax::StickAxis::kX : bax::StickAxis::kY, value);
}

// A touch or a controller has gone: all it held is let go.
EMSCRIPTEN_KEEPALIVE void bax_forget(int holder) {
    if (bax::theHost != nullptr) bax::theHost->Forget(static_cast<bax::HeldKeys::Holder>(holder));
}

// The page's options for players who need them, when they change: 1 the
// click's sign, 2 the mark under the selected dial, 4 the opened lock held.
EMSCRIPTEN_KEEPALIVE void bax_assists(int flags) {
    if (bax::theHost == nullptr) return;
    bax::theHost->SetAssists({(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0});
    bax::theHost->KeyArrived();
}

// A key, a tap, a click or a controller's button: the player's answer to
// a held opened lock.
EMSCRIPTEN_KEEPALIVE void bax_answer() {
    if (bax::theHost != nullptr) bax::theHost->Answer();
}

// The keys that on-screen keys and controllers have given the game.
EMSCRIPTEN_KEEPALIVE int bax_held_keys_given() {
    return bax::theHost == nullptr ? 0 : bax::theHost->HeldKeysGiven();
}

}  // extern "C"
