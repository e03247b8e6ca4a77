// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/test_host.h"

#include "game/lock.h"
#include "pc98/clock.h"
#include "pc98/keyboard.h"
#include "pc98/machine.h"

#include <cmath>

// Simulates time for the game: each wait may feed one scripted key, then moves the clock and
// renders the sound for that span. Exit unwinds by throwing RunEnded, which RunUntilEnd turns into
// a status.
TestHost::TestHost() {
    pc98::ResetMachine();
    pc98::SetPaced(false);
    pc98::AttachHost(*this);
    ResetGameState();
}

TestHost::~TestHost() = default;

void TestHost::Wait(double deadline) {
    ++waits;
    if (pc98::TheScreen().version != shownVersion_) {
        shownVersion_ = pc98::TheScreen().version;
        ++frames;
    }
    // Runs before the script is checked, so a key it adds can go out in this same wait.
    if (onWait) onWait();
    if (!script.empty()) {
        pc98::PushKey(script.front());
        script.pop_front();
        lastKey_ = now;
    } else if (now - lastKey_ > patience) {
        throw OutOfKeys{};
    }
    if (deadline > now) now = deadline + lateBy;

    // The beeper plays on while time passes, sample by sample.
    const auto from = static_cast<long>(std::llround(renderedUntil_ * pc98::kSampleRate));
    const auto to = static_cast<long>(std::llround(now * pc98::kSampleRate));
    if (to > from) {
        const std::size_t start = sound.size();
        sound.resize(start + static_cast<std::size_t>(to - from));
        pc98::TheBeeper().Render(std::span<std::int16_t>(sound).subspan(start));
        renderedUntil_ = now;
    }
    for (const pc98::TonePart& part : pc98::TheBeeper().TakeHistory()) tones.push_back(part);
}

void TestHost::Ending() {
    if (onEnding) onEnding();
}

void TestHost::Exit(int status) {
    exitStatus = status;
    // No later wait will collect these parts, so take them before throwing.
    for (const pc98::TonePart& part : pc98::TheBeeper().TakeHistory()) tones.push_back(part);
    throw RunEnded{status};
}

int RunUntilEnd(const std::function<void()>& body) {
    try {
        body();
    } catch (const RunEnded& end) {
        return end.status;
    }
    // The body returned without Exit; OutOfKeys passes through uncaught.
    return -1;
}
