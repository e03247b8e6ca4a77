// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/libretro_host.h"

#include "host/libretro/retro_keys.h"
#include "pc98/screen.h"

#include <libretro.h>

#include <algorithm>

namespace bax {
namespace {

// Who holds the directions, for the host core's held keys.
constexpr HeldKeys::Holder kJoypad = 0;
constexpr HeldKeys::Holder kKeyboard = 1;

// The joypad's buttons as the host core knows them.
PadButton PadButtonOf(unsigned button) {
    switch (button) {
        case RETRO_DEVICE_ID_JOYPAD_UP: return PadButton::kUp;
        case RETRO_DEVICE_ID_JOYPAD_DOWN: return PadButton::kDown;
        case RETRO_DEVICE_ID_JOYPAD_LEFT: return PadButton::kLeft;
        case RETRO_DEVICE_ID_JOYPAD_RIGHT: return PadButton::kRight;
        case RETRO_DEVICE_ID_JOYPAD_Y: return PadButton::kRepeat;
        default: return PadButton::kOther;
    }
}

std::vector<std::string> ArgumentsOf(const std::string& commandLine) {
    if (commandLine.empty()) return {};
    return {commandLine};
}

}  // namespace

LibretroHost::LibretroHost(const RunStart& start)
    : settings_(start.settings), core_(*this, SettingsFromText("core options", start.settings, warnings_)) {
    record_.start = start;
    picture_.assign(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight, 0);
    sound_.assign(kSamplesPerFrame, 0);
    // The first frame's input comes before the game first runs.
    core_.Begin();
    fiber_ = std::make_unique<GameFiber>(
        [this, arguments = ArgumentsOf(start.commandLine)] { core_.Run(arguments); });
}

LibretroHost::~LibretroHost() { fiber_.reset(); }

void LibretroHost::Step(const FrameInput& input) {
    if (!input.Empty()) record_.inputs.push_back({frame_, input});
    Hand(input);
    pictureChanged_ = false;
    // A parked game is left alone until it is due or something came for it.
    if (!ended_ && (!input.Empty() || Now() >= wakeAt_)) fiber_->Resume();
    core_.RenderSound(sound_);
    record_.frames = ++frame_;
}

void LibretroHost::Hand(const FrameInput& input) {
    if (input.settings) {
        settings_ = *input.settings;
        core_.ChangeSettings(SettingsFromText("core options", settings_, warnings_));
    }
    if (input.joypad) {
        for (unsigned button = 0; button < 16; ++button) {
            const unsigned bit = 1u << button;
            if (((joypad_ ^ *input.joypad) & bit) == 0) continue;
            core_.Pad(kJoypad, PadButtonOf(button), (*input.joypad & bit) != 0);
        }
        joypad_ = *input.joypad;
    }
    for (const RetroKeyEvent& key : input.keys) HandKey(key);
}

void LibretroHost::HandKey(const RetroKeyEvent& key) {
    // A frontend may send a held key's own repeats as more downs: the
    // cursor keys repeat as the host core's held keys do, frame for frame,
    // and any other key's repeat is a repeat.
    const bool held = keysDown_.count(key.keycode) != 0;
    if (key.down) {
        keysDown_.insert(key.keycode);
    } else {
        keysDown_.erase(key.keycode);
    }
    if (const auto direction = RetroCursor(key.keycode)) {
        if (key.down != held) core_.Button(kKeyboard, *direction, key.down);
        return;
    }
    if (key.down) core_.Key(RetroKeyPress(key.keycode, key.modifiers), held);
}

pc98::TimeOfDay LibretroHost::Clock() {
    // The time of day at the start, moved on by the frames since.
    const long frames = static_cast<long>(frame_ % (24L * 60 * 60 * kFramesPerSecond));
    return pc98::TimeOfDayAt(pc98::HundredthsSinceMidnight(record_.start.clock) +
                             frames * 100 / kFramesPerSecond);
}

double LibretroHost::NextFrameAt(double now) {
    // The frontend takes one picture a frame.
    if (shownOnce_ && shownFrame_ == frame_) return static_cast<double>(frame_ + 1) / kFramesPerSecond;
    return now;
}

void LibretroHost::Show(const Frame& frame) {
    std::copy(frame.shown.begin(), frame.shown.end(), picture_.begin());
    pictureChanged_ = true;
    shownFrame_ = frame_;
    shownOnce_ = true;
}

void LibretroHost::Sleep(double until, bool) {
    wakeAt_ = until;
    fiber_->Yield();
}

void LibretroHost::Leave(int status) {
    ended_ = true;
    status_ = status;
    // Parked for good: the run's end, or the core's, unwinds it from here.
    for (;;) fiber_->Yield();
}

}  // namespace bax
