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
#include <span>

// The page's side of the host (index.html, Module.bax) does the drawing,
// the timers and the sound device; these are the calls into it.

// True when the page has drawn no frame since its last repaint.
EM_JS(int, bax_frame_free, (), { return Module.bax.frameFree() ? 1 : 0; });

// Draws 640 x 400 RGBA pixels on the canvas.
EM_JS(void, bax_show, (const void* rgba, int bytes), {
    Module.bax.show(HEAPU8.subarray(rgba, rgba + bytes));
});

// True while the page's sound device is playing.
EM_JS(int, bax_sound_running, (), { return Module.bax.soundRunning() ? 1 : 0; });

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

// How far the page's sound may fall behind the clock before the clock takes
// over the tone queue: with no sound playing, time enough for a sound device
// to start up without losing the first click; with sound, for the device to
// catch up after the page was held up.
constexpr double kSilentLag = 0.3;
constexpr double kSoundLag = 1.0;

// A key's names come over in here, `code` then `key`, each ending in a zero.
char keyText[2][64];

}  // namespace

WebHost::WebHost() {
    theHost = this;
    frame_.resize(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    start_ = Now();
}

double WebHost::Now() { return emscripten_get_now() / 1000.0; }

pc98::TimeOfDay WebHost::Clock() { return bax::sys::LocalTimeOfDay(); }

void WebHost::Wait(double deadline) {
    for (;;) {
        const double now = Now();
        AdvanceSilentBeeper(now);
        const bool screenWaiting = PresentIfFree();
        // A key goes back to the game at once; the frame it draws is shown
        // at the next wait.
        if (keyArrived_) {
            keyArrived_ = false;
            return;
        }
        if (now >= deadline) return;
        bax_sleep((deadline - now) * 1000.0, screenWaiting ? 1 : 0);
    }
}

void WebHost::Exit(int status) {
    // The last screen is shown at once: the page stops with it.
    Present();
    // The page hears of the end through Module.onExit.
    emscripten_force_exit(status);
    __builtin_unreachable();
}

bool WebHost::PresentIfFree() {
    const bool changed = !shownOnce_ || pc98::TheScreen().version != shownVersion_;
    if (!changed) return false;
    // One frame per repaint: a screen that changes again sooner is shown
    // when the page repaints.
    if (bax_frame_free() == 0) return true;
    Present();
    return false;
}

void WebHost::Present() {
    const pc98::Screen& screen = pc98::TheScreen();
    pc98::Compose(screen, frame_);
    // The canvas takes bytes R, G, B, A: on this little-endian machine,
    // 0xAABBGGRR.
    for (std::uint32_t& pixel : frame_) {
        pixel = 0xFF000000u | (pixel & 0x0000FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
    }
    bax_show(frame_.data(), static_cast<int>(frame_.size() * sizeof(std::uint32_t)));
    shownVersion_ = screen.version;
    shownOnce_ = true;
}

void WebHost::AdvanceSilentBeeper(double now) {
    const double lag = bax_sound_running() != 0 ? kSoundLag : kSilentLag;
    const auto due = static_cast<std::int64_t>(std::floor((now - start_ - lag) * pc98::kSampleRate));
    if (due <= beeperFrames_) return;
    pc98::TheBeeper().Skip(static_cast<long>(due - beeperFrames_));
    beeperFrames_ = due;
    soundPosition_ = std::max(soundPosition_, static_cast<double>(due));
}

const float* WebHost::Sound(int frames, double rate) {
    sound_.resize(static_cast<std::size_t>(std::max(frames, 0)));
    if (frames <= 0 || !(rate > 0)) return sound_.data();
    // The beeper renders at 48 kHz; a device at another rate takes the
    // nearest sample, which a square wave bears well.
    const double step = pc98::kSampleRate / rate;
    const std::int64_t base = beeperFrames_;
    const auto last = static_cast<std::int64_t>(std::floor(soundPosition_ + (frames - 1) * step));
    if (last >= base) {
        source_.resize(static_cast<std::size_t>(last - base + 1));
        pc98::TheBeeper().Render(source_);
        beeperFrames_ = last + 1;
    }
    const std::int16_t held = source_.empty() ? 0 : source_.back();
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<std::int64_t>(std::floor(soundPosition_ + i * step));
        const std::int16_t sample =
            at >= base && at <= last ? source_[static_cast<std::size_t>(at - base)] : held;
        sound_[static_cast<std::size_t>(i)] = static_cast<float>(sample) / 32768.0f;
    }
    soundPosition_ += frames * step;
    return sound_.data();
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

// The next `frames` samples for the page's sound device; null is silence.
EMSCRIPTEN_KEEPALIVE const float* bax_sound(int frames, double rate) {
    if (bax::theHost == nullptr) return nullptr;
    return bax::theHost->Sound(frames, rate);
}

}  // extern "C"
