// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/save_state.h"

#include "host/core/texts.h"
#include "host/libretro/core_options.h"

#include <bax_code_hash.h>  // made by the build: the hash of the code that plays a run
#include <libretro.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace bax {
namespace {

// The first bytes of a state, its layout's number, and the program whose
// state it is: its version and the hash of its code.
constexpr std::string_view kMagic = "bax state";
constexpr std::uint8_t kLayout = 2;
constexpr std::uint64_t kCodeHash = BAX_CODE_HASH;

// What an entry holds, a bit each.
constexpr std::uint8_t kHasSettings = 1, kHasJoypad = 2, kHasKeys = 4;

// A run's settings: lines the core's options make, and nothing else.
void SettingsText(StateBytes& b, std::string& text) {
    b.Text(text, kMostSettingsBytes);
    if (!b.Reading() || !b.Good()) return;
    std::vector<std::string> warnings;
    const Settings settings = SettingsFromText("core options", text, warnings);
    if (!warnings.empty() || OptionsSettingsText(settings) != text) b.Refuse();
}

void KeyEvent(StateBytes& b, RetroKeyEvent& key) {
    b.Flag(key.down);
    b.Number(key.keycode, 0u, static_cast<unsigned>(RETROK_LAST) - 1);
    b.Number(key.modifiers, std::uint16_t{0}, kRetroModifiers);
    if ((key.modifiers & ~kRetroModifiers) != 0) b.Refuse();
}

void FramesBytes(StateBytes& b, RunFrames& run) {
    pc98::TimeOfDay& clock = run.start.clock;
    b.Number(clock.hours, 0, 23);
    b.Number(clock.minutes, 0, 59);
    b.Number(clock.seconds, 0, 59);
    b.Number(clock.hundredths, 0, 99);
    // The combination is four digits, or none for one at random.
    b.Text(run.start.commandLine, 4);
    const std::string& digits = run.start.commandLine;
    if (!digits.empty() && (digits.size() != 4 || !std::all_of(digits.begin(), digits.end(),
                                                               [](char c) { return c >= '0' && c <= '9'; })))
        b.Refuse();
    SettingsText(b, run.start.settings);
    // Frames are counted on for as long as a run lasts: years, at 60 a second.
    b.Number(run.frame, std::uint64_t{0}, std::uint64_t{1} << 48);
    b.Real(run.wakeAt);
    b.Number(run.shownFrame, std::uint64_t{0}, run.frame);
    b.Flag(run.shownOnce);
    b.Number(run.joypad, std::uint16_t{0}, std::uint16_t{0xFFFF});
    std::size_t down = run.keysDown.size();
    b.Count(down, RETROK_LAST);
    if (b.Reading()) {
        for (std::size_t i = 0; i < down && b.Good(); ++i) {
            unsigned keycode = 0;
            b.Number(keycode, 0u, static_cast<unsigned>(RETROK_LAST) - 1);
            // In order, each once, as a set keeps them.
            if (!run.keysDown.empty() && keycode <= *run.keysDown.rbegin()) b.Refuse();
            run.keysDown.insert(keycode);
        }
    } else {
        for (unsigned keycode : run.keysDown) b.Number(keycode, 0u, static_cast<unsigned>(RETROK_LAST) - 1);
    }
    b.Flag(run.ended);
    b.Number(run.status, 0, 1);
    bool opened = run.opened.has_value();
    b.Flag(opened);
    if (b.Reading() && opened) run.opened.emplace();
    if (opened) {
        b.Number(run.opened->turns, 0, 1 << 30);
        b.Real(run.opened->seconds);
    }
}

void EntryBytes(StateBytes& b, SaveState::Entry& entry, std::size_t& keys, std::size_t& settings) {
    FrameInput& input = entry.input;
    b.Number(entry.frame, std::uint32_t{0}, kMostReplayFrames - 1);
    std::uint8_t has =
        static_cast<std::uint8_t>((input.settings ? kHasSettings : 0) | (input.joypad ? kHasJoypad : 0) |
                                  (input.keys.empty() ? 0 : kHasKeys));
    // An entry holds something: a frame without input has none.
    b.Number(has, std::uint8_t{1}, static_cast<std::uint8_t>(kHasSettings | kHasJoypad | kHasKeys));
    if (!b.Good()) return;
    if (has & kHasSettings) {
        if (b.Reading()) input.settings.emplace();
        SettingsText(b, *input.settings);
        ++settings;
    }
    if (has & kHasJoypad) {
        if (b.Reading()) input.joypad.emplace();
        b.Number(*input.joypad, std::uint16_t{0}, std::uint16_t{0xFFFF});
    }
    if (has & kHasKeys) {
        std::size_t count = input.keys.size();
        b.Count(count, kMostKeysPerFrame);
        if (b.Reading()) {
            if (count == 0) b.Refuse();
            input.keys.resize(count);
        }
        for (RetroKeyEvent& key : input.keys) KeyEvent(b, key);
        keys += count;
    }
}

void StateBytesOf(StateBytes& b, SaveState& state) {
    Checkpoint& checkpoint = state.checkpoint;
    bool host = checkpoint.host.has_value();
    b.Flag(host);
    if (b.Reading() && host) checkpoint.host.emplace();
    if (host && b.Good()) RunStateBytes(b, *checkpoint.host);
    FramesBytes(b, checkpoint.run);
    b.Number(state.frames, std::uint32_t{0}, kMostReplayFrames);
    std::size_t count = state.inputs.size();
    b.Count(count, kMostReplayFrames);
    if (b.Reading()) state.inputs.resize(count);
    std::size_t keys = 0, settings = 0;
    for (std::size_t i = 0; i < state.inputs.size() && b.Good(); ++i) {
        EntryBytes(b, state.inputs[i], keys, settings);
        // The entries go forward in time, each within the frames the state ran.
        const std::uint32_t frame = state.inputs[i].frame;
        if (frame >= state.frames || (i > 0 && frame <= state.inputs[i - 1].frame)) b.Refuse();
    }
    if (keys > kMostReplayKeys || settings > kMostReplaySettings) b.Refuse();
    if (!b.Reading() || !b.Good()) return;
    // The run's counts and its host core's agree.
    const RunFrames& run = checkpoint.run;
    if (checkpoint.host) {
        const HostCoreState& core = checkpoint.host->host;
        // Parked in a wait, the run wakes when its host core asked to.
        const bool parked = core.place == RunPlace::kKeyPoll || core.place == RunPlace::kHold;
        if (run.ended != (core.place == RunPlace::kEnded) || (run.ended && run.status != core.status) ||
            run.shownOnce != core.shownOnce || (parked && run.wakeAt != core.waitUntil))
            b.Refuse();
    } else if (run.frame != 0 || run.wakeAt != 0 || run.shownOnce || run.joypad != 0 ||
               !run.keysDown.empty() || run.ended || run.opened) {
        // At its start a run has done nothing yet.
        b.Refuse();
    }
}

void Header(StateBytes& b) {
    std::string magic(kMagic);
    b.Text(magic, kMagic.size());
    if (b.Reading() && magic != kMagic) b.Refuse();
}

}  // namespace

bool ReplayRoom::Add(const FrameInput& input) {
    ++frames_;
    keys_ += input.keys.size();
    if (input.settings) ++settings_;
    if (frames_ > kMostReplayFrames || keys_ > kMostReplayKeys || settings_ > kMostReplaySettings ||
        input.keys.size() > kMostKeysPerFrame)
        full_ = true;
    return !full_;
}

bool WriteState(const SaveState& state, std::span<std::uint8_t> out) {
    if (out.size() < kStateBytes) return false;
    std::fill(out.begin(), out.begin() + kStateBytes, std::uint8_t{0});
    StateBytes b = StateBytes::Writer(out.first(kStateBytes));
    Header(b);
    std::uint8_t layout = kLayout;
    b.Number(layout, kLayout, kLayout);
    std::string version = BAX_VERSION;
    b.Text(version, 32);
    std::uint64_t hash = kCodeHash;
    b.Number(hash, kCodeHash, kCodeHash);
    // Writing changes nothing of what it is handed.
    StateBytesOf(b, const_cast<SaveState&>(state));
    return b.Good();
}

const char* RefusalText(Refusal refusal) {
    switch (refusal) {
        case Refusal::kNone: return "";
        case Refusal::kSize: return N_("this is no save state of bax (its size is not a state's)");
        case Refusal::kNotOurs: return N_("this is no save state of bax");
        case Refusal::kOtherVersion: return N_("this save state is from another version of bax");
        case Refusal::kDamaged: return N_("this save state is damaged");
    }
    return "";
}

std::optional<SaveState> ReadState(std::span<const std::uint8_t> in, Refusal& refusal) {
    refusal = Refusal::kSize;
    if (in.size() != kStateBytes) return std::nullopt;
    StateBytes b = StateBytes::Reader(in);
    refusal = Refusal::kNotOurs;
    Header(b);
    if (!b.Good()) return std::nullopt;
    refusal = Refusal::kOtherVersion;
    std::uint8_t layout = 0;
    b.Number(layout, kLayout, kLayout);
    std::string version;
    b.Text(version, 32);
    std::uint64_t hash = 0;
    b.Number(hash, kCodeHash, kCodeHash);
    if (!b.Good() || version != BAX_VERSION) return std::nullopt;
    refusal = Refusal::kDamaged;
    SaveState state;
    StateBytesOf(b, state);
    if (!b.Good()) return std::nullopt;
    // Past its end a state is zeros, as the core writes it.
    const std::span<const std::uint8_t> rest = in.subspan(b.At());
    if (std::any_of(rest.begin(), rest.end(), [](std::uint8_t byte) { return byte != 0; }))
        return std::nullopt;
    refusal = Refusal::kNone;
    return state;
}

}  // namespace bax
