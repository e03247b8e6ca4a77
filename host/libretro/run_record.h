// SPDX-License-Identifier: GPL-2.0-or-later
// A run of the core as a record: how it started (the time of day that seeds
// the lock, the command line, the settings) and every input handed to the
// host core, each with the frame it came in. All of the run's time is
// frames, so the same record played into a fresh machine gives the same
// run, frame for frame: that is the core's save state.
#pragma once

#include "pc98/time_of_day.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bax {

// A key of the frontend's keyboard, as its callback gave it.
struct RetroKeyEvent {
    bool down = false;
    unsigned keycode = 0;         // RETROK_*
    std::uint16_t modifiers = 0;  // RETROKMOD_*
    bool operator==(const RetroKeyEvent&) const = default;
};

// Everything that comes into one frame from outside.
struct FrameInput {
    std::optional<std::string> settings;  // the settings' lines, when they changed
    std::optional<std::uint16_t> joypad;  // the buttons held, when they changed
    std::vector<RetroKeyEvent> keys;
    bool Empty() const { return !settings && !joypad && keys.empty(); }
    bool operator==(const FrameInput&) const = default;
};

struct RunStart {
    pc98::TimeOfDay clock;
    std::string commandLine;  // the combination, "" for one at random
    std::string settings;     // "name = value" lines, as the settings file has them
};

struct RunRecord {
    RunStart start;
    std::uint32_t frames = 0;  // frames run so far
    struct Entry {
        std::uint32_t frame;
        FrameInput input;
    };
    std::vector<Entry> inputs;  // in frame order, one entry a frame at most
};

// The size of every save state: room for some thousands of inputs, far more
// than a game takes.
inline constexpr std::size_t kStateBytes = 64 * 1024;

// The longest run a state holds: a day of frames, past which loading one
// would take long.
inline constexpr std::uint32_t kMostFrames = 24 * 60 * 60 * 60;

// Writes the record into `out` (kStateBytes, the rest zero); false when it
// does not fit, or the run is longer than kMostFrames.
bool WriteRecord(const RunRecord& record, std::span<std::uint8_t> out);
// Reads a record WriteRecord wrote; none for anything else.
std::optional<RunRecord> ReadRecord(std::span<const std::uint8_t> in);

}  // namespace bax
