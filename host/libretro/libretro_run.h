// SPDX-License-Identifier: GPL-2.0-or-later
// One run of the game inside the libretro core. The frontend's thread steps
// it a frame at a time: the frame's input goes to the host core, the game
// (on a fiber of its own) runs until the machine would wait for the next
// frame, and the frame's picture and sound are left here for the frontend
// to take. Time is frames, 60 a second: the clock moves only between them,
// so a paused frontend stops the game and a fast one speeds it up, and the
// same start and inputs always make the same run.
//
// A run saves itself as a state (save_state.h) and is made again from one.
// Nothing here calls the frontend; libretro_core.cpp does, from its entry points.
#pragma once

#include "host/core/host_core.h"
#include "host/libretro/game_fiber.h"
#include "host/libretro/save_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bax {

inline constexpr int kFramesPerSecond = 60;
inline constexpr int kSamplesPerFrame = 48000 / kFramesPerSecond;

class LibretroRun final : public FrontEnd {
public:
    // A fresh machine and game state, the game not yet started, with
    // `settings` (read from start.settings beforehand). There is one
    // machine: a new run takes it over from the run before, which must be
    // parked, and only one runs at a time.
    LibretroRun(const RunStart& start, const Settings& settings);
    // The run a state holds, at the state's frame: its checkpoint entered
    // again and the frames since played quietly, the picture composed once,
    // or taken from `before` (the run it replaces, about to go, parked) when
    // that showed the same screen. None when the game did not come to the
    // place it was saved at.
    static std::unique_ptr<LibretroRun> Load(const SaveState& state, LibretroRun* before);
    // The same, into this run, when the game is parked where the state's
    // was, in a run from the same start with the same settings (run-ahead
    // and rewind, which load the state of a moment ago): nothing is made
    // again but the state's own. False, and the run as it was, elsewhere.
    bool LoadInPlace(const SaveState& state);
    // After a load: whether the picture is the one the run before showed last.
    bool PictureAsBefore() const { return pictureAsBefore_; }
    ~LibretroRun() override;
    LibretroRun(const LibretroRun&) = delete;
    LibretroRun& operator=(const LibretroRun&) = delete;

    // One frame: the input handed to the host core, the game run for the
    // frame, its sound rendered.
    void Step(const FrameInput& input);
    // The run as a state, into `state`; false while it has had more input
    // since the game last stood where it can be entered again than a state holds.
    bool Save(SaveState& state) const;
    // Once, when the input since that place has first outgrown a state.
    bool TakeFull() { return std::exchange(fullUntold_, false); }

    // The latest frame shown: pc98::kWidth x pc98::kHeight of 0x00RRGGBB,
    // until the next Step.
    std::span<const std::uint32_t> Picture() const { return host_.Shown(); }
    // Whether the last Step showed a new frame.
    bool PictureChanged() const { return pictureChanged_; }
    // The last Step's sound: kSamplesPerFrame samples at 48000 Hz, mono.
    std::span<const std::int16_t> FrameSound() const { return sound_; }

    const RunStart& Start() const { return frames_.start; }
    bool Ended() const { return frames_.ended; }
    // 0 for the program's own end, the machine's error status for a failure.
    int Status() const { return frames_.status; }
    // The turns and time, once the lock has opened.
    const std::optional<RunSummary>& Summary() const { return frames_.opened; }
    // After a good end: the player pressed Start, A or Return for another run.
    bool PlayAgainAsked() const { return playAgain_; }
    // The machine's error report, once, when it gave one.
    std::optional<std::string> TakeReport() { return std::exchange(report_, std::nullopt); }
    // The spoken dials' words since the last Step, the newest only.
    std::optional<std::string> TakeSaid() { return std::exchange(said_, std::nullopt); }
    // What could not be used of the settings' lines, one line each.
    std::vector<std::string> TakeWarnings() { return std::exchange(warnings_, {}); }
    // The buttons held.
    std::uint16_t Joypad() const { return frames_.joypad; }

    // The FrontEnd, as the game's fiber calls it.
    double Now() override { return static_cast<double>(frames_.frame) / kFramesPerSecond; }
    pc98::TimeOfDay Clock() override;
    void TakeInput() override {}
    SoundOut Sound() override { return SoundOut::kPlaying; }
    double NextFrameAt(double now) override;
    void Show(const Frame& frame) override;
    void Sleep(double until, bool frameWaiting) override;
    void Reported(std::string_view line) override { report_ = std::string(line); }
    // The frontend's messages cannot be cut short: only words are passed on.
    void Say(std::string_view text) override {
        if (!text.empty()) said_ = std::string(text);
    }
    void Opened(const RunSummary& summary) override { frames_.opened = summary; }
    [[noreturn]] void Leave(int status) override;

private:
    void Hand(const FrameInput& input);
    void HandKey(const RetroKeyEvent& key);
    // The game is about to leave where it is parked: if it can be entered
    // again there, the run's checkpoint moves up to here.
    void TakeCheckpoint();
    // The frames a state holds since its checkpoint, played again quietly.
    void Replay(const SaveState& state);

    RunFrames frames_;
    HostCore host_;

    bool pictureChanged_ = false;
    bool pictureAsBefore_ = false;
    std::vector<std::int16_t> sound_;

    // The last place the game could be entered again at (none at the run's
    // start), and the input since.
    std::unique_ptr<RunState> checkpoint_;
    RunFrames checkpointFrames_;
    std::unique_ptr<RunState> spare_;  // the next checkpoint, made in place
    std::vector<SaveState::Entry> inputs_;
    ReplayRoom room_;
    bool fullUntold_ = false;

    bool playAgain_ = false;
    std::optional<std::string> report_;
    std::optional<std::string> said_;
    std::vector<std::string> warnings_;

    // Last, so that it goes first: the game is unwound while the host core
    // it runs on is still there.
    std::unique_ptr<GameFiber> fiber_;
};

}  // namespace bax
