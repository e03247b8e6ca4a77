// SPDX-License-Identifier: GPL-2.0-or-later
// A host for in-process tests: simulated time, scripted keys, and a record
// of what the machine showed and played. Creating one resets the machine and
// the game state as a fresh run finds them.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pc98/host.h"
#include "pc98/screen.h"
#include "pc98/tones.h"

// Thrown where the real host would leave the process.
struct RunEnded {
    int status;
};

// Thrown when the game waits for keys after the script has run out.
struct OutOfKeys {};

class TestHost : public pc98::Host {
public:
    TestHost();
    ~TestHost() override;

    double Now() override { return now; }
    pc98::TimeOfDay Clock() override { return clock; }
    void Wait(double deadline) override;
    void Ending() override;
    void Reported(std::string_view line) override { reports.emplace_back(line); }
    [[noreturn]] void Exit(int status) override;

    // Keys handed to the keyboard one per wait, as a player would type them.
    std::deque<std::string> script;
    // Simulated seconds allowed to pass after the script ran out before
    // OutOfKeys is thrown.
    double patience = 5.0;

    // Called at every wait, before the next key is handed over.
    std::function<void()> onWait;
    // Called when the run is about to end normally, the screen still the game's.
    std::function<void()> onEnding;

    double now = 0;
    pc98::TimeOfDay clock{12, 0, 0, 0};

    std::vector<std::int16_t> sound;    // every sample the beeper made
    std::vector<pc98::TonePart> tones;  // every part, as it began to sound
    int waits = 0;
    int frames = 0;  // screens presented (changed ones only)
    int exitStatus = -1;
    std::vector<std::string> reports;  // the error reports, as the host was told them

private:
    std::uint64_t shownVersion_ = 0;
    double renderedUntil_ = 0;
    double lastKey_ = 0;
};

// Runs `body` until the run ends; returns the exit status.
int RunUntilEnd(const std::function<void()>& body);
