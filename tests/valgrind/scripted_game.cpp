// SPDX-License-Identifier: GPL-2.0-or-later
// Two whole games for valgrind's memcheck to watch, from the first seed to
// the end of the run: the combination of the command line, opened with its
// seven keys, and a random lock that clicks, opened key by key. Ends with
// status 0 when both came to their normal end.
#include "game/lock.h"
#include "pc98/clock.h"
#include "pc98/keyboard.h"
#include "pc98/random.h"
#include "support/test_host.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Play(const char* what, const std::vector<std::string>& arguments, const std::vector<std::string>& keys,
          bool paced) {
    TestHost host;
    host.clock = {7, 15, 30, 25};
    pc98::SetPaced(paced);
    host.script.assign(keys.begin(), keys.end());
    int status = -1;
    try {
        status = RunUntilEnd([&] { RunProgram(arguments); });
    } catch (const OutOfKeys&) {
        std::fprintf(stderr, "%s: the lock did not open\n", what);
        return false;
    }
    if (status != 0 || !host.script.empty()) {
        std::fprintf(stderr, "%s: ended with status %d, %zu keys unread\n", what, status, host.script.size());
        return false;
    }
    std::printf("%s: opened, %zu tone parts, %zu samples\n", what, host.tones.size(), host.sound.size());
    return true;
}

// The keys that open the lock the clock's seed draws: each dial turned down to its digit.
std::vector<std::string> SolveRandomLock() {
    TestHost host;
    host.clock = {7, 15, 30, 25};
    SeedRandom(ClockSeconds());
    float draws[8];
    for (float& draw : draws) draw = std::floor(RandomNumber() * 10);
    std::vector<std::string> keys;
    for (int i = 0; i < 4; ++i) {
        for (float dial = draws[2 * i + 1]; dial != draws[2 * i]; dial = dial == 0 ? 9 : dial - 1)
            keys.push_back(pc98::kKeyDown);
        if (i < 3) keys.push_back(pc98::kKeyRight);
    }
    // The last dial must be turned at least once for the loop to look again.
    if (keys.back() == pc98::kKeyRight) {
        keys.push_back(pc98::kKeyUp);
        keys.push_back(pc98::kKeyDown);
    }
    return keys;
}

}  // namespace

int main() {
    const std::string down = pc98::kKeyDown, right = pc98::kKeyRight;
    bool ok = Play("bax 1234", {"1234"}, {down, right, down, right, down, right, down}, false);
    ok = Play("bax", {}, SolveRandomLock(), true) && ok;
    return ok ? 0 : 1;
}
