// SPDX-License-Identifier: GPL-2.0-or-later
// One run of the game inside a libretro core. The frontend's thread steps
// it a frame at a time: the frame's input goes to the host core, the game
// (on a fiber of its own) runs until the machine would wait for the next
// frame, and the frame's picture and sound are left here for the frontend
// to take. Time is frames, 60 a second: the clock moves only between them,
// so a paused frontend stops the game and a fast one speeds it up, and the
// same start and inputs always make the same run.
//
// Nothing here calls the frontend; libretro_core.cpp does, from retro_run.
#pragma once

#include "host/core/host_core.h"
#include "host/libretro/game_fiber.h"
#include "host/libretro/run_record.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bax {

inline constexpr int kFramesPerSecond = 60;
inline constexpr int kSamplesPerFrame = 48000 / kFramesPerSecond;

class LibretroHost final : public FrontEnd {
public:
    // A fresh machine and game state, the game not yet started; only one
    // run may exist at a time, as there is one machine.
    explicit LibretroHost(const RunStart& start);
    ~LibretroHost() override;
    LibretroHost(const LibretroHost&) = delete;
    LibretroHost& operator=(const LibretroHost&) = delete;

    // One frame: the input handed to the core, the game run for the frame,
    // its sound rendered. Recorded, so that the run can be played again.
    void Step(const FrameInput& input);

    // The latest frame shown: pc98::kWidth x pc98::kHeight of 0x00RRGGBB.
    std::span<const std::uint32_t> Picture() const { return picture_; }
    // Whether the last Step showed a new frame.
    bool PictureChanged() const { return pictureChanged_; }
    // The last Step's sound: kSamplesPerFrame samples at 48000 Hz, mono.
    std::span<const std::int16_t> FrameSound() const { return sound_; }

    bool Ended() const { return ended_; }
    int Status() const { return status_; }
    // The machine's error report, once, when it gave one.
    std::optional<std::string> TakeReport() { return std::exchange(report_, std::nullopt); }
    // The spoken dials' words since the last Step, the newest only.
    std::optional<std::string> TakeSaid() { return std::exchange(said_, std::nullopt); }
    // What could not be used of the settings' lines, one line each.
    std::vector<std::string> TakeWarnings() { return std::exchange(warnings_, {}); }

    const RunRecord& Record() const { return record_; }
    // The settings' lines in force, and the buttons held.
    const std::string& SettingsText() const { return settings_; }
    std::uint16_t Joypad() const { return joypad_; }
    std::uint32_t FrameNumber() const { return frame_; }

    // The FrontEnd, as the game's fiber calls it.
    double Now() override { return static_cast<double>(frame_) / kFramesPerSecond; }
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
    [[noreturn]] void Leave(int status) override;

private:
    void Hand(const FrameInput& input);
    void HandKey(const RetroKeyEvent& key);

    RunRecord record_;
    std::string settings_;
    HostCore core_;

    std::uint32_t frame_ = 0;
    double wakeAt_ = 0;             // when the parked game wants the thread again
    std::uint32_t shownFrame_ = 0;  // the frame the last picture was shown in
    bool shownOnce_ = false;
    std::vector<std::uint32_t> picture_;
    bool pictureChanged_ = false;
    std::vector<std::int16_t> sound_;

    std::uint16_t joypad_ = 0;     // the buttons held
    std::set<unsigned> keysDown_;  // the keyboard's keys held

    bool ended_ = false;
    int status_ = 0;
    std::optional<std::string> report_;
    std::optional<std::string> said_;
    std::vector<std::string> warnings_;

    // Last, so that it goes first: the game is unwound while the core it
    // runs on is still there.
    std::unique_ptr<GameFiber> fiber_;
};

}  // namespace bax
