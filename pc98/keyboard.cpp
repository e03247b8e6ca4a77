// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc98/keyboard.h"

#include "pc98/host.h"

#include <deque>

namespace pc98 {
namespace {
std::deque<std::string> waiting;

// A poll that finds nothing gives the host a frame's time to look. Once
// the keyboard has been left alone for a second it gives the host a quarter
// of a second: a host hands a key back the moment it arrives, so the game
// answers as quickly, and the processor sleeps between the game's polls
// instead of waking sixty times a second while the player thinks.
constexpr double kLook = 1.0 / 60.0;
constexpr double kIdleLook = 0.25;
constexpr double kIdleAfter = 1.0;

bool quiet = false;     // the last polls found nothing
double quietSince = 0;  // host time of the first of them
bool polling = false;   // a poll that found nothing waits in the host
}  // namespace

void PushKey(std::string_view key) {
    if (!key.empty()) waiting.emplace_back(key);
}

void ClearKeys() {
    waiting.clear();
    quiet = false;
    polling = false;
}

std::size_t KeysWaiting() { return waiting.size(); }

bool KeyPollWaiting() { return polling; }

KeyboardState SavedKeyboard() { return {waiting, quiet, quietSince, polling}; }

void RestoreKeyboard(const KeyboardState& state) {
    waiting = state.waiting;
    quiet = state.quiet;
    quietSince = state.quietSince;
    polling = state.polling;
}

}  // namespace pc98

std::string ReadKey() {
    if (pc98::waiting.empty()) {
        pc98::Host& host = pc98::CurrentHost();
        const double now = host.Now();
        if (!pc98::quiet) {
            pc98::quiet = true;
            pc98::quietSince = now;
        }
        pc98::polling = true;
        host.Wait(now + (now - pc98::quietSince >= pc98::kIdleAfter ? pc98::kIdleLook : pc98::kLook));
        pc98::polling = false;
        if (pc98::waiting.empty()) return {};
    }
    pc98::quiet = false;
    std::string key = std::move(pc98::waiting.front());
    pc98::waiting.pop_front();
    return key;
}
