// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/libretro_run.h"

#include "host/core/texts.h"
#include "host/libretro/retro_keys.h"
#include "pc98/screen.h"

#include <libretro.h>

#include <algorithm>

namespace bax {
namespace {

// The frames between checkpoints, at the least.
constexpr std::uint64_t kCheckpointFrames = 30;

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

LibretroRun::LibretroRun(const RunStart& start, const Settings& settings) : host_(*this, settings) {
    frames_.start = start;
    sound_.assign(kSamplesPerFrame, 0);
    checkpointFrames_ = frames_;
    // The first frame's input comes before the game first runs.
    host_.Begin();
    fiber_ = std::make_unique<GameFiber>(
        [this, arguments = ArgumentsOf(start.commandLine)] { host_.Run(arguments); });
}

LibretroRun::~LibretroRun() { fiber_.reset(); }

std::unique_ptr<LibretroRun> LibretroRun::Load(const SaveState& state, LibretroRun* before) {
    const Checkpoint& at = state.checkpoint;
    std::vector<std::string> warnings;
    auto run = std::make_unique<LibretroRun>(
        at.run.start, SettingsFromText("core options", at.run.start.settings, warnings));
    // Played again from a state: no pictures.
    run->host_.SetQuiet(true);
    if (at.host) {
        // The game entered again at its place, and parked there as it was.
        run->fiber_ = std::make_unique<GameFiber>(
            [&host = run->host_, saved = &*at.host, arguments = ArgumentsOf(at.run.start.commandLine)] {
                host.Resume(*saved, arguments);
            });
        run->fiber_->Resume();
        if (run->host_.ResumeFailed() || run->host_.Place() != at.host->host.place) return nullptr;
        run->frames_ = at.run;
        run->checkpoint_ = std::make_unique<RunState>(*at.host);
    }
    run->checkpointFrames_ = at.run;
    run->Replay(state);
    run->pictureAsBefore_ = run->host_.SetQuiet(false, before != nullptr ? &before->host_ : nullptr);
    return run;
}

bool LibretroRun::LoadInPlace(const SaveState& state) {
    const Checkpoint& at = state.checkpoint;
    const RunStart& start = at.run.start;
    if (!at.host || frames_.ended || start.commandLine != frames_.start.commandLine ||
        start.settings != frames_.start.settings ||
        pc98::HundredthsSinceMidnight(start.clock) != pc98::HundredthsSinceMidnight(frames_.start.clock))
        return false;
    host_.SetQuiet(true);
    const std::optional<bool> same = host_.RestoreInPlace(*at.host);
    if (!same) {
        host_.SetQuiet(false);
        return false;
    }
    frames_ = at.run;
    if (!spare_) spare_ = std::make_unique<RunState>();
    *spare_ = *at.host;
    std::swap(spare_, checkpoint_);
    checkpointFrames_ = at.run;
    inputs_.clear();
    room_ = {};
    fullUntold_ = false;
    pictureChanged_ = false;
    Replay(state);
    host_.SetQuiet(false);
    pictureAsBefore_ = *same && !pictureChanged_;
    return true;
}

void LibretroRun::Replay(const SaveState& state) {
    auto next = state.inputs.begin();
    for (std::uint32_t frame = 0; frame < state.frames; ++frame) {
        if (next != state.inputs.end() && next->frame == frame) {
            Step(next->input);
            ++next;
        } else {
            Step({});
        }
    }
    // What the replayed frames said and reported was said and reported
    // then; a frame shown among them is the picture now.
    said_.reset();
    report_.reset();
    playAgain_ = false;
    pictureChanged_ = pictureChanged_ || state.frames > 0;
}

void LibretroRun::Step(const FrameInput& input) {
    const bool wakes = !frames_.ended && (!input.Empty() || Now() >= frames_.wakeAt);
    // The checkpoint moves up as the game leaves a place of its own, half a
    // second after the last at the soonest (a state then plays again that
    // much at most, and the stretch the game has been away: a few
    // milliseconds' work), and now and then while the game stays there.
    const std::uint64_t since = frames_.frame - checkpointFrames_.frame;
    if (((wakes || !input.Empty()) && since >= kCheckpointFrames) || since >= kMostReplayFrames / 2)
        TakeCheckpoint();
    const bool wasFull = room_.Full();
    if (!room_.Add(input)) {
        // Full: no state until the game is back at a place of its own.
        if (!wasFull) {
            inputs_ = {};
            fullUntold_ = true;
        }
    } else if (!input.Empty()) {
        inputs_.push_back({static_cast<std::uint32_t>(frames_.frame - checkpointFrames_.frame), input});
    }
    playAgain_ = false;
    Hand(input);
    pictureChanged_ = false;
    // A parked game is left alone until it is due or something came for it.
    if (wakes) fiber_->Resume();
    host_.RenderSound(sound_);
    ++frames_.frame;
}

void LibretroRun::TakeCheckpoint() {
    if (!host_.CanSave()) return;
    if (!spare_) spare_ = std::make_unique<RunState>();
    if (!host_.Save(*spare_)) return;
    std::swap(spare_, checkpoint_);
    checkpointFrames_ = frames_;
    inputs_.clear();
    room_ = {};
}

bool LibretroRun::Save(SaveState& state) const {
    if (!state.checkpoint.host) state.checkpoint.host.emplace();
    if (host_.Save(*state.checkpoint.host)) {
        state.checkpoint.run = frames_;
        state.inputs.clear();
        state.frames = 0;
        return true;
    }
    if (room_.Full()) return false;
    if (checkpoint_) {
        *state.checkpoint.host = *checkpoint_;
    } else {
        state.checkpoint.host.reset();
    }
    state.checkpoint.run = checkpointFrames_;
    state.inputs = inputs_;
    state.frames = static_cast<std::uint32_t>(frames_.frame - checkpointFrames_.frame);
    return true;
}

void LibretroRun::Hand(const FrameInput& input) {
    if (input.settings) {
        frames_.start.settings = *input.settings;
        host_.ChangeSettings(SettingsFromText(_("core options"), frames_.start.settings, warnings_));
    }
    if (input.joypad) {
        for (unsigned button = 0; button < 16; ++button) {
            const unsigned bit = 1u << button;
            if (((frames_.joypad ^ *input.joypad) & bit) == 0) continue;
            const bool down = (*input.joypad & bit) != 0;
            host_.Pad(kJoypad, PadButtonOf(button), down);
            // Once the lock has opened, Start or A plays again; a button held
            // on from the run (the one that answered the hold) does not.
            if (down && frames_.ended && frames_.status == 0 &&
                (button == RETRO_DEVICE_ID_JOYPAD_START || button == RETRO_DEVICE_ID_JOYPAD_A))
                playAgain_ = true;
        }
        frames_.joypad = *input.joypad;
    }
    for (const RetroKeyEvent& key : input.keys) HandKey(key);
}

void LibretroRun::HandKey(const RetroKeyEvent& key) {
    // A frontend may send a held key's own repeats as more downs: the
    // cursor keys repeat as the host core's held keys do, frame for frame,
    // and any other key's repeat is a repeat.
    const bool held = frames_.keysDown.count(key.keycode) != 0;
    if (key.down) {
        frames_.keysDown.insert(key.keycode);
    } else {
        frames_.keysDown.erase(key.keycode);
    }
    if (const auto direction = RetroCursor(key.keycode)) {
        if (key.down != held) host_.Button(kKeyboard, *direction, key.down);
        return;
    }
    if (!key.down) return;
    host_.Key(RetroKeyPress(key.keycode, key.modifiers), held);
    if (frames_.ended && frames_.status == 0 && !held && key.keycode == RETROK_RETURN) playAgain_ = true;
}

pc98::TimeOfDay LibretroRun::Clock() {
    // The time of day at the start, moved on by the frames since.
    const long frames = static_cast<long>(frames_.frame % (24L * 60 * 60 * kFramesPerSecond));
    return pc98::TimeOfDayAt(pc98::HundredthsSinceMidnight(frames_.start.clock) +
                             frames * 100 / kFramesPerSecond);
}

double LibretroRun::NextFrameAt(double now) {
    // The frontend takes one picture a frame.
    if (frames_.shownOnce && frames_.shownFrame == frames_.frame)
        return static_cast<double>(frames_.frame + 1) / kFramesPerSecond;
    return now;
}

void LibretroRun::Show(const Frame&) {
    // The frame stays the host core's own until it presents the next.
    pictureChanged_ = true;
    frames_.shownFrame = frames_.frame;
    frames_.shownOnce = true;
}

void LibretroRun::Sleep(double until, bool) {
    frames_.wakeAt = until;
    fiber_->Yield();
}

void LibretroRun::Leave(int status) {
    frames_.ended = true;
    frames_.status = status;
    // Parked for good: the run's end, or the core's, unwinds it from here.
    for (;;) fiber_->Yield();
}

}  // namespace bax
