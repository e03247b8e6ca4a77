// SPDX-License-Identifier: GPL-2.0-or-later
// The core's save states. A run is saved where its game can be entered
// again (host/core/run_state.h): a checkpoint of the machine, the game's
// variables, the host core and this front end's own counts, and the
// frontend's input since, frame by frame. Where the game is parked at such
// a place, which in play is nearly always, a state is its checkpoint alone;
// elsewhere (the title, the opening, a click waiting for the beeper's queue)
// it is the last checkpoint and the few frames since, played again quietly
// when the state is loaded. Either way a load costs a few frames' work, and
// a state's size is fixed: kStateBytes, whatever the run's length or input.
#pragma once

#include "host/core/run_state.h"
#include "host/libretro/retro_keys.h"
#include "pc98/time_of_day.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace bax {

// Everything that comes into one frame from outside.
struct FrameInput {
    std::optional<std::string> settings;  // the settings' lines, when they changed
    std::optional<std::uint16_t> joypad;  // the buttons held, when they changed
    std::vector<RetroKeyEvent> keys;
    bool Empty() const { return !settings && !joypad && keys.empty(); }
    bool operator==(const FrameInput&) const = default;
};

// How a run starts.
struct RunStart {
    pc98::TimeOfDay clock;    // the time of day, which seeds a lock at random
    std::string commandLine;  // the combination's four digits, "" for one at random
    std::string settings;     // the options' "name = value" lines
};

// What the libretro run keeps of its own, beside the host core's.
struct RunFrames {
    RunStart start;                // its settings: those in force now
    std::uint64_t frame = 0;       // frames run
    double wakeAt = 0;             // when the parked game wants the thread again
    std::uint64_t shownFrame = 0;  // the frame the last picture was shown in
    bool shownOnce = false;
    std::uint16_t joypad = 0;     // the buttons held
    std::set<unsigned> keysDown;  // the keyboard's keys held
    bool ended = false;
    int status = 0;
    std::optional<RunSummary> opened;  // the lock opened: its turns and time
};

// A run where it can be entered again: the host core's part absent at the
// run's start, where the game has not begun.
struct Checkpoint {
    std::optional<RunState> host;
    RunFrames run;
};

// The most a state plays again after its checkpoint: frames, the frames
// that brought input, the keyboard's events and the options' changes among
// them. The title and the opening are some two seconds each; more comes
// only while keys arrive faster than the game reads them.
inline constexpr std::uint32_t kMostReplayFrames = 600;
inline constexpr std::size_t kMostReplayKeys = 2048;
inline constexpr std::size_t kMostReplaySettings = 32;
// The most keyboard events a frame takes.
inline constexpr std::size_t kMostKeysPerFrame = 32;
// The longest settings' lines the options make.
inline constexpr std::size_t kMostSettingsBytes = 512;

struct SaveState {
    Checkpoint checkpoint;
    struct Entry {
        std::uint32_t frame;  // after the checkpoint's
        FrameInput input;
    };
    std::vector<Entry> inputs;  // in frame order, one entry a frame at most
    std::uint32_t frames = 0;   // frames run since the checkpoint
};

// Whether the input since a checkpoint still fits in a state.
class ReplayRoom {
public:
    // Takes note of a frame run with `input`; false once the state is full.
    bool Add(const FrameInput& input);
    bool Full() const { return full_; }

private:
    std::uint32_t frames_ = 0;
    std::size_t keys_ = 0, settings_ = 0;
    bool full_ = false;
};

// The size of every save state.
inline constexpr std::size_t kStateBytes = 192 * 1024;

// Writes the state into `out` (kStateBytes, the rest zero); false when it
// does not fit, which no state the core keeps does.
bool WriteState(const SaveState& state, std::span<std::uint8_t> out);

// Why a state was refused, in words for the player, in English as the
// catalogue has them (texts.h): the player is told its translation.
enum class Refusal { kNone, kSize, kNotOurs, kOtherVersion, kDamaged };
const char* RefusalText(Refusal refusal);

// Reads a state WriteState wrote, checking every part of it before any of
// it is used: the size, the header (this program's version and the hash of
// its code), every count and length within the bytes, every value in its
// range, the settings and keys as the core writes them, the inputs before
// the state's own frame count, and nothing after its end but zeros.
std::optional<SaveState> ReadState(std::span<const std::uint8_t> in, Refusal& refusal);

}  // namespace bax
