// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/run_state.h"

#include "game/lock.h"

#include <cstddef>

namespace bax {
namespace {

// A time of the run: finite, or "never" either way where the host keeps one.
void Time(StateBytes& b, double& value) { b.Real(value, true); }

// A digit the game keeps as a float holding a whole number.
void Digit(StateBytes& b, float& value, int high) {
    int whole = static_cast<int>(value);
    // A float that is not whole cannot be kept as an integer: 7.0 passes, while 7.5 becomes 7,
    // differs from its source and is refused. On a read the old value is about to be replaced, so
    // it is not checked.
    if (!b.Reading() && static_cast<float>(whole) != value) b.Refuse();
    b.Number(whole, 0, high);
    value = static_cast<float>(whole);
}

// A key of the machine: one byte, or a zero byte and a code.
void MachineKey(StateBytes& b, std::string& key) {
    // Two bytes are the longest key there is, a zero byte and a code. An empty string means no key
    // at all, so it has no place in a queue.
    b.Text(key, 2);
    if (key.empty()) b.Refuse();
}

// Fields go by reference through the same calls in both directions, so the order of the calls is
// the layout of the bytes.
void ScreenBytes(StateBytes& b, pc98::Screen& screen) {
    b.Nibbles(screen.pixels);
    for (pc98::Cell& cell : screen.cells) {
        b.Number(cell.code, std::uint16_t{0}, std::uint16_t{0xFFFF});
        b.Number(cell.colour, std::uint8_t{0}, std::uint8_t{31});
        b.Number(cell.kind, pc98::CellKind::Single, pc98::CellKind::Right);
    }
    b.Number(screen.row, 1, pc98::kWindowRows);
    // The column may stand one past the last cell of a line; the row may not leave the window.
    b.Number(screen.column, 1, pc98::kColumns + 1);
    b.Number(screen.textColour, 0, 31);
    b.Flag(screen.graphicsOn);
    b.Flag(screen.functionKeyLine);
    b.Number(screen.version, std::uint64_t{0}, ~std::uint64_t{0});
}

void Part(StateBytes& b, pc98::TonePart& part) {
    // Half the sample rate is the highest frequency that samples can carry. A part lasts at least
    // one tick.
    b.Number(part.frequency, 0, pc98::kSampleRate / 2);
    b.Number(part.ticks, 1, 1 << 20);
}

// The beeper's queue and its history, only the parts in them.
void BeeperBytes(StateBytes& b, pc98::Beeper::State& beeper) {
    // Head and count go first because the loop below needs them to find the parts. The queue is a
    // ring: with the head in the last slot and a count of 2, the parts are that slot and slot 0. A
    // read puts them back in the same slots.
    b.Number(beeper.head, 0, pc98::kQueueParts - 1);
    b.Number(beeper.count, 0, pc98::kQueueParts);
    for (int i = 0; i < beeper.count && b.Good(); ++i)
        Part(b, beeper.parts[(beeper.head + i) % pc98::kQueueParts]);
    b.Number(beeper.runTicks, std::int64_t{0}, std::int64_t{1} << 40);
    b.Number(beeper.runSamples, std::int64_t{0}, std::int64_t{1} << 42);
    b.Number(beeper.partEnd, std::int64_t{0}, std::int64_t{1} << 42);
    b.Flag(beeper.headStarted);
    b.Number(beeper.phase, 0, pc98::kSampleRate - 1);
    // The history comes back from its start.
    std::size_t history = static_cast<std::size_t>(beeper.historyCount);
    b.Count(history, kMostSavedHistory);
    for (std::size_t i = 0; i < history && b.Good(); ++i) {
        // Written oldest first from wherever the ring starts, read into slots from 0. With a start
        // of 5 and a count of 3, slots 5, 6 and 7 come back as 0, 1 and 2, which is why the start
        // is set to 0 below.
        const auto at =
            b.Reading() ? i : (static_cast<std::size_t>(beeper.historyStart) + i) % pc98::kHistoryParts;
        Part(b, beeper.history[at]);
    }
    if (b.Reading()) {
        beeper.historyStart = 0;
        beeper.historyCount = static_cast<int>(history);
    }
}

void MachineBytes(StateBytes& b, pc98::MachineState& machine) {
    ScreenBytes(b, machine.screen);
    pc98::KeyboardState& keyboard = machine.keyboard;
    std::size_t keys = keyboard.waiting.size();
    b.Count(keys, kMostSavedKeys);
    // The loop runs over the vector itself, so on a read it needs its size before any key can be
    // filled in.
    if (b.Reading()) keyboard.waiting.resize(keys);
    for (std::string& key : keyboard.waiting) MachineKey(b, key);
    b.Flag(keyboard.quiet);
    b.Real(keyboard.quietSince);
    b.Flag(keyboard.polling);
    BeeperBytes(b, machine.beeper);
    pc98::ToneSettings& tones = machine.tones;
    b.Number(tones.octave, 0, 7);
    b.Number(tones.length, 1, 64);
    b.Number(tones.tempo, 32, 255);
    b.Number(tones.articulation, pc98::Articulation::Staccato, pc98::Articulation::Legato);
    b.Flag(tones.background);
    b.Number(machine.random, std::uint32_t{0}, std::uint32_t{0xFFFFFF});
    b.Flag(machine.pace.paced);
    b.Real(machine.pace.mark);
    // The ranges above test each value by itself. The machine as a whole is judged last, when
    // every field is in and none was refused.
    if (b.Reading() && b.Good() && !pc98::ValidMachine(machine)) b.Refuse();
}

void GameBytes(StateBytes& b, GameState& game, RunPlace place) {
    // At a key poll the game is entered again through its own start, which
    // sets the lock as it did the first time: the combination is the start's.
    if (place != RunPlace::kKeyPoll) {
        for (float& digit : game.combination) Digit(b, digit, 9);
        b.Flag(game.soundOff);
    }
    for (float& digit : game.dials) Digit(b, digit, 9);
    // Zero is in range here, but Consistent wants at least 1 at a key poll.
    Digit(b, game.selected, kDials);
}

void HeldBytes(StateBytes& b, HeldKeys& held) {
    held.Members(
        [&](auto& holds, std::vector<Direction>& pending, bool& repeating, Direction& repeat, double& due) {
            std::size_t count = holds.size();
            b.Count(count, kMostSavedHolders);
            auto it = holds.begin();
            for (std::size_t i = 0; i < count && b.Good(); ++i) {
                // On a read the iterator is never used: the holder's number comes from the bytes,
                // and the entry is made under it.
                HeldKeys::Holder holder = b.Reading() ? 0 : it->first;
                b.Number(holder, HeldKeys::Holder{0}, ~HeldKeys::Holder{0});
                // A holder named twice finds its first entry again, so the map ends up smaller
                // than the count and the check after the loop refuses it.
                auto& hold = b.Reading() ? holds[holder] : it->second;
                b.Number(hold.buttons, std::uint8_t{0}, std::uint8_t{15});
                b.Number(hold.stick, std::uint8_t{0}, std::uint8_t{15});
                for (int& side : hold.axis) b.Number(side, -1, 1);
                // A holder holding nothing is forgotten at once.
                if (hold.buttons == 0 && hold.stick == 0 && hold.axis[0] == 0 && hold.axis[1] == 0)
                    b.Refuse();
                if (!b.Reading()) ++it;
            }
            // Holders come in order, each once.
            if (b.Reading() && holds.size() != count) b.Refuse();
            std::size_t keys = pending.size();
            b.Count(keys, 4 * kMostSavedHolders);
            if (b.Reading()) pending.resize(keys);
            for (Direction& direction : pending) b.Number(direction, Direction::kUp, Direction::kRight);
            b.Flag(repeating);
            b.Number(repeat, Direction::kUp, Direction::kRight);
            Time(b, due);
        });
}

void MarksBytes(StateBytes& b, Marks& marks) {
    b.Flag(marks.click);
    bool selected = marks.selected.has_value();
    b.Flag(selected);
    // The flag before tells whether a selection follows. On a read the optional has to hold a
    // value before its fields can be filled.
    if (b.Reading() && selected) marks.selected.emplace();
    if (!selected) return;
    b.Number(marks.selected->row, 1, pc98::kRows);
    b.Number(marks.selected->column, 1, pc98::kColumns);
    b.Number(marks.selected->columns, 1, pc98::kColumns);
}

void HostBytes(StateBytes& b, HostCoreState& host) {
    b.Flag(host.keyArrived);
    HeldBytes(b, host.held);
    std::size_t given = host.given.size();
    b.Count(given, kMostSavedKeys);
    if (b.Reading()) host.given.resize(given);
    for (HostCoreState::Given& key : host.given) {
        MachineKey(b, key.key);
        b.Real(key.at);
    }
    b.Number(host.summary.turns, 0, 1 << 30);
    b.Real(host.summary.seconds);
    b.Real(host.firstKeyAt);
    b.Text(host.toSay, kMostSavedWords);
    b.Flag(host.dialsSaid);
    b.Flag(host.openSaid);
    // Time lets a value be infinite, where Real as called above does not. Consistent later wants
    // some of these finite, depending on the place.
    Time(b, host.quietAt);
    Time(b, host.lastTone);
    host.clickSign.Members([&](double& until, double& toneEnd, bool& sawTone) {
        Time(b, until);
        Time(b, toneEnd);
        b.Flag(sawTone);
    });
    b.Flag(host.toneBegun);
    b.Number(host.shownVersion, std::uint64_t{0}, ~std::uint64_t{0});
    MarksBytes(b, host.shownMarks);
    b.Flag(host.shownOnce);
    b.Flag(host.redraw);
    b.Flag(host.frameWaiting);
    b.Flag(host.silentRunning);
    b.Real(host.silentSince);
    b.Number(host.silentFrames, std::int64_t{0}, std::int64_t{1} << 48);
    b.Flag(host.leaving);
    b.Flag(host.holding);
    b.Flag(host.answered);
    // Any byte fits here; Consistent narrows it to 0 for a parked run and to 0 or 1 for an ended
    // one.
    b.Number(host.status, 0, 255);
    Time(b, host.waitDeadline);
    Time(b, host.waitUntil);
}

// What only a run parked at its place can hold.
bool Consistent(const RunState& state) {
    const HostCoreState& host = state.host;
    const pc98::MachineState& machine = state.machine;
    // The game and the host count the same keys, and the host took every
    // one the game read.
    if (host.given.size() != machine.keyboard.waiting.size()) return false;
    // Equal lengths are not enough: both queues must hold the same keys in the same order.
    for (std::size_t i = 0; i < host.given.size(); ++i)
        if (host.given[i].key != machine.keyboard.waiting[i]) return false;
    switch (host.place) {
        case RunPlace::kKeyPoll:
            // The dial loop, its poll waiting with no key, the screen shown.
            return machine.keyboard.polling && machine.keyboard.waiting.empty() && state.game.selected >= 1 &&
                   !host.holding && !host.leaving && host.shownOnce && !host.frameWaiting &&
                   host.shownVersion == machine.screen.version && std::isfinite(host.waitDeadline) &&
                   std::isfinite(host.waitUntil) && host.status == 0;
        case RunPlace::kHold:
            return !machine.keyboard.polling && host.holding && !host.answered && !host.leaving &&
                   host.shownOnce && !host.frameWaiting && host.shownVersion == machine.screen.version &&
                   std::isfinite(host.waitUntil) && host.status == 0;
        // A run may end before any screen was shown, so the versions are compared only if one was.
        case RunPlace::kEnded:
            // A run ends well (0) or with the machine's error (1).
            return host.status <= 1 && !host.holding &&
                   (!host.shownOnce || host.shownVersion == machine.screen.version);
        default: return false;
    }
}

}  // namespace

// Tests the lists against the limits that the calls above give to Count and Text, so a caller can
// ask before writing. A negative history count turns into a huge number in the cast and fails too.
bool FitsRunState(const RunState& state) {
    bool held = false;
    state.host.held.Members(
        [&](const auto& holds, const std::vector<Direction>& pending, bool, Direction, double) {
            held = holds.size() <= kMostSavedHolders && pending.size() <= 4 * kMostSavedHolders;
        });
    return held && state.machine.keyboard.waiting.size() <= kMostSavedKeys &&
           state.host.given.size() <= kMostSavedKeys &&
           static_cast<std::size_t>(state.machine.beeper.historyCount) <= kMostSavedHistory &&
           state.host.toSay.size() <= kMostSavedWords;
}

// Writes or reads a whole run, as `bytes` is set. A read clears neither the holders nor the marks'
// selection first, and at a key poll leaves the combination and the sound switch alone, so old
// contents of `state` can remain: hand it a fresh one.
void RunStateBytes(StateBytes& bytes, RunState& state) {
    // The place goes first because GameBytes chooses by it which fields are in the bytes.
    bytes.Number(state.host.place, RunPlace::kKeyPoll, RunPlace::kEnded);
    MachineBytes(bytes, state.machine);
    GameBytes(bytes, state.game, state.host.place);
    HostBytes(bytes, state.host);
    if (bytes.Reading() && bytes.Good() && !Consistent(state)) bytes.Refuse();
}

// The game counts its dials from 1 and the state from 0, so Dial[1] goes to dials[0]. The sound
// switch is a string in the game; only whether it reads "off" is kept.
GameState SaveGame() {
    GameState state;
    for (int i = 1; i <= kDials; ++i) {
        state.combination[static_cast<std::size_t>(i - 1)] = Combination[i];
        state.dials[static_cast<std::size_t>(i - 1)] = Dial[i];
    }
    state.selected = Selected;
    state.soundOff = SoundSwitch == "off";
    return state;
}

void RestoreGame(const GameState& state) {
    // The reset must come first, or it would undo the values set below.
    ResetGameState();
    for (int i = 1; i <= kDials; ++i) {
        Combination[i] = state.combination[static_cast<std::size_t>(i - 1)];
        Dial[i] = state.dials[static_cast<std::size_t>(i - 1)];
    }
    Selected = state.selected;
    // When sound was not off, the switch stays as the reset left it.
    if (state.soundOff) SoundSwitch = "off";
}

}  // namespace bax
