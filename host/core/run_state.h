// SPDX-License-Identifier: GPL-2.0-or-later
// A run saved where the game can be entered again, for the libretro core's
// save states. The game is one blocking program whose place is on its own
// stack, and a stack cannot be saved; but at a few places the stack holds
// nothing but the program's calls, every variable of the BASIC program
// being global: the dial loop waiting for a key, the opened lock held, the
// run over. There the run is the machine, the game's variables and the
// host core's own, and HostCore::Resume enters the game again at the same
// place (host_core.h).
#pragma once

#include "host/core/assists.h"
#include "host/core/held_keys.h"
#include "host/core/state_bytes.h"
#include "pc98/machine.h"

#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>

namespace bax {

inline constexpr double kNever = std::numeric_limits<double>::infinity();

// How the run went, told when the lock has opened.
struct RunSummary {
    int turns = 0;       // the up and down keys the game read
    double seconds = 0;  // from the first key the game read to the turn that opened the lock
    bool operator==(const RunSummary&) const = default;
};

// Where a parked game stands.
enum class RunPlace : std::uint8_t {
    kRunning,    // not parked: the game has the thread, or has not begun
    kElsewhere,  // parked where it cannot be entered again (the title, a full tone queue, the opening)
    kKeyPoll,    // the dial loop's key poll found no key and waits
    kHold,       // the opened lock is held for the player
    kEnded,      // the run is over
};

// The game's variables (game/lock.h), all of them.
struct GameState {
    std::array<float, 4> combination{};
    std::array<float, 4> dials{};
    float selected = 0;
    bool soundOff = false;  // SoundSwitch is "off"
};

// What the host core keeps of a run, beside its settings and its pictures.
struct HostCoreState {
    bool keyArrived = false;  // since the wait began: a key for the game
    HeldKeys held;

    // The keys handed to the game and not yet read, with when they came.
    struct Given {
        std::string key;
        double at;
    };
    std::deque<Given> given;
    RunSummary summary;
    double firstKeyAt = -1;

    // The dials spoken.
    std::string toSay;       // waits for the beeper's tones to end
    bool dialsSaid = false;  // the first view of the dials has been said
    bool openSaid = false;
    double quietAt = -kNever;   // when the last tone seen will have been heard
    double lastTone = -kNever;  // when a tone was last seen beginning, for Clicked
    // When the last sound buffer with a tone in it ends: HostCore keeps it
    // apart, for the device's thread, and it is here only in a saved run.
    double heardUntil = -kNever;

    // The assists.
    ClickSign clickSign;
    bool toneBegun = false;  // since the click's sign last looked

    // The frames.
    std::uint64_t shownVersion = 0;
    Marks shownMarks;
    bool shownOnce = false;
    bool redraw = false;
    bool frameWaiting = false;  // a changed frame waits for the front end

    // The beeper without a device: the queue drains by the clock.
    bool silentRunning = false;
    double silentSince = 0;
    std::int64_t silentFrames = 0;

    // The end.
    bool leaving = false;   // the run is ending from outside: nothing to hold
    bool holding = false;   // waiting for the player after the opening
    bool answered = false;  // the player has answered the opened lock
    int status = 0;         // once ended

    // Where the game is parked, and the wait it is parked in: its deadline
    // and when it asked to be woken.
    RunPlace place = RunPlace::kRunning;
    double waitDeadline = 0;
    double waitUntil = 0;
};

// A run at a place it can be entered again from (kKeyPoll, kHold, kEnded).
// For an ended run the machine does not matter but for its screen, which
// is then the screen as last presented (the end clears the machine's).
struct RunState {
    pc98::MachineState machine;
    GameState game;
    HostCoreState host;
};

// The most of each thing a saved run holds: keys that wait, tones begun
// and not yet seen, words to say, holders of directions.
inline constexpr std::size_t kMostSavedKeys = 256;
inline constexpr std::size_t kMostSavedHistory = 256;
inline constexpr std::size_t kMostSavedWords = 256;
inline constexpr std::size_t kMostSavedHolders = 8;
// Whether `state` has no more of each than a saved run holds.
bool FitsRunState(const RunState& state);

// Writes `state` into `bytes`, or reads it from them and checks every part
// of it: its values in their ranges, and the place consistent with all the
// rest (a key poll with no key waiting, a hold not yet answered...).
void RunStateBytes(StateBytes& bytes, RunState& state);

// The game's variables as they stand, and put back.
GameState SaveGame();
void RestoreGame(const GameState& state);

}  // namespace bax
