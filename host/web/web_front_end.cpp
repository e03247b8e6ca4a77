// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/web/web_front_end.h"

#include "host/core/phrases.h"
#include "host/core/run_state.h"
#include "host/core/texts.h"
#include "host/core/trace.h"
#include "host/system/system.h"
#include "host/web/browser_keys.h"
#include "host/web/settings_json.h"
#include "pc98/screen.h"
#include "pc98/tones.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The page's side of the front end (page/run.js) does the
// drawing, the timers and the sound device; these are the calls into it,
// in JavaScript, which clang-format would lay out as C++.
// clang-format off

// True when the page has drawn no frame since its last repaint.
EM_JS(int, bax_frame_free, (), { return Module.bax.frameFree() ? 1 : 0; });

// Draws 640 x 400 RGBA pixels: the machine's screen (`marked` 0), or the
// same with the assists' marks over it (1), which the page then shows
// instead, until it is told there are none (2, with no pixels).
EM_JS(void, bax_show, (const void* rgba, int bytes, int marked), {
    Module.bax.show(HEAPU8.subarray(rgba, rgba + bytes), marked);
});

// The page's options as "name = value" lines, as the settings file has
// them: the bytes they take with a zero at the end, then the lines into
// `text` (`size` bytes).
EM_JS(int, bax_page_settings_size, (), { return lengthBytesUTF8(Module.bax.settings()) + 1; });
EM_JS(void, bax_page_settings, (char* text, int size), { stringToUTF8(Module.bax.settings(), text, size); });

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

// What the page is told for its player: the spoken dials' words ("" stops
// them), a click beginning, the lock opened with the turns and the time.
EM_JS(void, bax_say, (const char* text), { Module.bax.say(UTF8ToString(text)); });
EM_JS(void, bax_clicked, (), { Module.bax.clicked(); });
EM_JS(void, bax_opened, (int turns, double seconds), { Module.bax.opened(turns, seconds); });

// Whether the page keeps a trace (the desktop's BAX_TRACE), and one line of it.
EM_JS(int, bax_tracing, (), { return Module.bax.tracing() ? 1 : 0; });
EM_JS(void, bax_trace, (const char* line, int size), { Module.bax.trace(UTF8ToString(line, size)); });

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
// clang-format on

namespace bax {
namespace {

WebFrontEnd* theHost = nullptr;

// The worklet is given this much sound ahead of its clock, and more once
// less than the second figure is left: enough for the page's thread to
// come back in time, little enough that the game's idea of the tone queue
// keeps close to what is heard.
constexpr double kSoundLead = 0.05;
constexpr double kSoundRefill = 0.03;

// A key's names come over in here, `code` then `key`, each ending in a zero.
char keyText[2][64];

// The page's options, read as the settings file is read; the language they
// name (the page's own choice, page/texts.js) becomes the game's.
Settings PageSettings() {
    std::string text(static_cast<std::size_t>(bax_page_settings_size()), '\0');
    bax_page_settings(text.data(), static_cast<int>(text.size()));
    text.resize(text.find('\0'));
    std::vector<std::string> warnings;
    const Settings settings = SettingsFromText(_("the page's options"), text, warnings);
    UseLanguage(ChooseLanguage(settings.language, {}));
    for (const std::string& warning : warnings) emscripten_log(EM_LOG_WARN, "%s", warning.c_str());
    return settings;
}

// What the last of the page's texts calls returned, kept until the next.
std::string answer;

// The parts of `text` between the separators (each part ended by one, the
// last perhaps not).
// A string from the page: JavaScript's null or undefined comes as none.
const char* Given(const char* text) { return text != nullptr ? text : ""; }

std::vector<std::string> Parts(std::string_view text, char separator) {
    std::vector<std::string> parts;
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        parts.emplace_back(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return parts;
}

// The canvas takes bytes R, G, B, A: on this little-endian machine,
// 0xAABBGGRR.
void ToCanvas(std::span<const std::uint32_t> frame, std::span<std::uint32_t> pixels) {
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const std::uint32_t pixel = frame[i];
        pixels[i] = 0xFF000000u | (pixel & 0x0000FF00u) | (pixel >> 16 & 0xFFu) | (pixel & 0xFFu) << 16;
    }
}

}  // namespace

WebFrontEnd::WebFrontEnd() : core_(*this, PageSettings()) {
    theHost = this;
    pixels_.resize(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    if (bax_tracing() != 0)
        trace::Start([](const char* line, std::size_t size) { bax_trace(line, static_cast<int>(size)); },
                     sys::MonotonicNanoseconds);
}

double WebFrontEnd::Now() { return emscripten_get_now() / 1000.0; }

pc98::TimeOfDay WebFrontEnd::Clock() { return sys::LocalTimeOfDay(); }

double WebFrontEnd::SoundLag() { return kSoundLead + 0.02; }

double WebFrontEnd::NextFrameAt(double now) {
    // One frame per repaint: a screen that changes again sooner is shown
    // when the page repaints, which wakes the sleep.
    return bax_frame_free() != 0 ? now : kNever;
}

void WebFrontEnd::Sleep(double until, bool frameWaiting) {
    bax_sleep(std::max(0.0, (until - Now()) * 1000.0), frameWaiting ? 1 : 0);
}

void WebFrontEnd::Leave(int status) {
    // The page hears of the end through Module.onExit; the view keeps the
    // last frame shown.
    emscripten_force_exit(status);
    __builtin_unreachable();
}

void WebFrontEnd::Say(std::string_view text) { bax_say(std::string(text).c_str()); }

void WebFrontEnd::Clicked() { bax_clicked(); }

void WebFrontEnd::Opened(const RunSummary& summary) { bax_opened(summary.turns, summary.seconds); }

void WebFrontEnd::Show(const Frame& frame) {
    const int bytes = static_cast<int>(pixels_.size() * sizeof(std::uint32_t));
    if (frame.screenChanged) {
        ToCanvas(frame.screen, pixels_);
        bax_show(pixels_.data(), bytes, 0);
    }
    // The page's canvas of the machine's screen, which its screenshots
    // save, never has the marks: they go to a canvas of their own.
    if (frame.marked && (frame.screenChanged || frame.marksChanged)) {
        ToCanvas(frame.shown, pixels_);
        bax_show(pixels_.data(), bytes, 1);
    } else if (!frame.marked && frame.marksChanged) {
        bax_show(nullptr, 0, 2);
    }
}

double WebFrontEnd::FeedSound(double now) {
    const double clock = bax_sound_clock();
    if (clock < 0) {
        // A page that will never sound need not wait for its sound.
        sound_ = clock < -1.5 ? SoundOut::kNone : SoundOut::kStarting;
        return kNever;
    }
    const double rate = bax_sound_rate();
    if (!(rate > 0)) return kNever;
    if (sound_ != SoundOut::kPlaying) {
        sound_ = SoundOut::kPlaying;
        queuedUntil_ = clock;
        feeding_ = false;
        beeperPosition_ = 0;
        beeperRendered_ = 0;
    }
    if (queuedUntil_ < clock) {
        // The worklet ran dry. In the middle of a sound, the page's thread
        // was held up: the beeper passes over what could not be played, so
        // that the tones keep time. After a silence it just starts afresh.
        if (feeding_) {
            const auto skipped =
                static_cast<long>(std::llround((clock - queuedUntil_) * pc98::kSampleRate / rate));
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

void WebFrontEnd::PostSound(int frames, double rate) {
    if (frames <= 0) return;
    samples_.resize(static_cast<std::size_t>(frames));
    // The beeper renders at 48 kHz; a device at another rate takes the
    // nearest sample, which a square wave bears well.
    const double step = pc98::kSampleRate / rate;
    const std::int64_t base = beeperRendered_;
    const auto last = static_cast<std::int64_t>(std::floor(beeperPosition_ + (frames - 1) * step));
    if (last >= base) {
        source_.resize(static_cast<std::size_t>(last - base + 1));
        core_.RenderSound(source_);
        beeperRendered_ = last + 1;
    }
    const std::int16_t held = source_.empty() ? std::int16_t{0} : source_.back();
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<std::int64_t>(std::floor(beeperPosition_ + i * step));
        const std::int16_t sample =
            at >= base && at <= last ? source_[static_cast<std::size_t>(at - base)] : held;
        samples_[static_cast<std::size_t>(i)] = static_cast<float>(sample) / 32768.0f;
    }
    beeperPosition_ += frames * step;
    bax_sound_post(samples_.data(), frames);
}

}  // namespace bax

// The page's calls into the front end.
extern "C" {

// Where bax_key finds the key's names.
EMSCRIPTEN_KEEPALIVE char* bax_key_text() { return &bax::keyText[0][0]; }

// One keydown, its names in bax_key_text. Flags: 1 Shift, 2 Ctrl, 4 Alt or
// AltGr, 8 Meta, 16 Caps Lock, 32 a repeat. Answers 1 when the game may
// have got a key (wake it), 2 when the browser must not act on the key, 4
// when it is the host's full-screen switch. Before the run (and after it)
// only the full-screen switch counts.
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
    const bax::KeyPress press = bax::BrowserKeyPress(key);
    if (bax::HostKeyOf(press) == bax::HostKey::kFullScreen) return 2 | 4;
    const bool machine = !bax::MachineKey(press).empty();
    // Ctrl's shortcuts stay the browser's; anything else the game takes is
    // the game's alone.
    const bool hold = bax::IsPageMovingKey(key) || (machine && !key.ctrl);
    if (bax::theHost == nullptr) return hold ? 2 : 0;
    bax::theHost->Core().Key(press, (flags & 32) != 0);
    return 1 | (hold ? 2 : 0);
}

// An on-screen key, by direction (0 up, 1 down, 2 left, 3 right), held down
// or let go by `holder` (a touch).
EMSCRIPTEN_KEEPALIVE void bax_button(int holder, int direction, int down) {
    if (bax::theHost == nullptr || direction < 0 || direction > 3) return;
    bax::theHost->Core().Button(static_cast<bax::HeldKeys::Holder>(holder),
                                static_cast<bax::Direction>(direction), down != 0);
}

// A controller's button, as the core tells them apart (PadButton: 0 up,
// 1 down, 2 left, 3 right, 4 the repeat button, 5 any other), pressed or
// let go on `holder` (a controller).
EMSCRIPTEN_KEEPALIVE void bax_pad(int holder, int button, int down) {
    if (bax::theHost == nullptr || button < 0 || button > static_cast<int>(bax::PadButton::kOther)) return;
    bax::theHost->Core().Pad(static_cast<bax::HeldKeys::Holder>(holder), static_cast<bax::PadButton>(button),
                             down != 0);
}

// A controller's left stick: axis 0 across, 1 up and down, from -1 to 1.
EMSCRIPTEN_KEEPALIVE void bax_stick(int holder, int axis, double value) {
    if (bax::theHost == nullptr || axis < 0 || axis > 1) return;
    bax::theHost->Core().Stick(static_cast<bax::HeldKeys::Holder>(holder),
                               axis == 0 ? bax::StickAxis::kX : bax::StickAxis::kY, value);
}

// A touch or a controller has gone: all it held is let go.
EMSCRIPTEN_KEEPALIVE void bax_forget(int holder) {
    if (bax::theHost != nullptr) bax::theHost->Core().Forget(static_cast<bax::HeldKeys::Holder>(holder));
}

// A tap or a click on the page.
EMSCRIPTEN_KEEPALIVE void bax_press() {
    if (bax::theHost != nullptr) bax::theHost->Core().Press();
}

// The player asks to hear the four dials again (a tap on the screen).
EMSCRIPTEN_KEEPALIVE void bax_repeat() {
    if (bax::theHost != nullptr) bax::theHost->Core().RepeatDials();
}

// The settings of the page's Options, from the core's table, as JSON
// (settings_json.h): the same for every instance, so the page asks the
// first one it loads.
EMSCRIPTEN_KEEPALIVE const char* bax_settings_table() {
    static const std::string json = bax::MenuSettingsJson();
    return json.c_str();
}

// The page's words (page/texts.js), which are the catalogue's as every
// instance of the game holds it: `text` (with its `context`, "" for none)
// in the language `code`.
EMSCRIPTEN_KEEPALIVE const char* bax_text(const char* code, const char* context, const char* text) {
    bax::answer = bax::Translate(bax::Given(code), bax::Given(context), bax::Given(text));
    return bax::answer.c_str();
}

// The language of the page: its Language option's code (empty for the
// browser's), else the first of the browser's languages, one a line
// (navigator.languages), that the catalogue has.
EMSCRIPTEN_KEEPALIVE const char* bax_language(const char* setting, const char* wanted) {
    const std::vector<std::string> languages = bax::Parts(bax::Given(wanted), '\n');
    const char* chosen = bax::LanguageOfSetting(bax::Given(setting));
    bax::answer = bax::ChooseLanguage(chosen != nullptr ? chosen : "", languages);
    return bax::answer.c_str();
}

// `text` with its blanks filled: `fillings` holds each name and its value,
// each ended by a unit separator (U+001F).
EMSCRIPTEN_KEEPALIVE const char* bax_fill(const char* text, const char* fillings) {
    const std::vector<std::string> parts = bax::Parts(bax::Given(fillings), '\x1f');
    std::vector<bax::Filling> filled;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) filled.push_back({parts[i], parts[i + 1]});
    bax::answer = bax::Fill(bax::Given(text), filled);
    return bax::answer.c_str();
}

// The end's report (page/end.js) in the language `code`, as every front end
// tells it: the run's summary, and a best's time and turns.
EMSCRIPTEN_KEEPALIVE const char* bax_summary(const char* code, int turns, double seconds) {
    bax::UseLanguage(code);
    bax::answer = bax::SummaryText({turns, seconds});
    return bax::answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* bax_time(const char* code, double seconds) {
    bax::UseLanguage(code);
    bax::answer = bax::TimeText(seconds);
    return bax::answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* bax_turns(const char* code, int turns) {
    bax::UseLanguage(code);
    bax::answer = bax::TurnsText(turns);
    return bax::answer.c_str();
}

// The page's options changed: Module.bax.settings() has them.
EMSCRIPTEN_KEEPALIVE void bax_settings_changed() {
    if (bax::theHost != nullptr) bax::theHost->Core().ChangeSettings(bax::PageSettings());
}

}  // extern "C"
