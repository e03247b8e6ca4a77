// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc98/clock.h"
#include "pc98/data.h"
#include "pc98/host.h"
#include "pc98/keyboard.h"
#include "pc98/machine.h"
#include "pc98/random.h"
#include "pc98/screen.h"
#include "pc98/text.h"
#include "pc98/tones.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pc98 {
namespace {
Host* attached = nullptr;
}

void AttachHost(Host& host) { attached = &host; }

Host& CurrentHost() {
    if (attached == nullptr) {
        std::fputs("bax: the machine was started without a host\n", stderr);
        std::abort();
    }
    return *attached;
}

void ResetMachine() {
    // The count of changes goes on, so that a host never takes the fresh
    // screen for one it has already shown.
    const std::uint64_t version = TheScreen().version;
    TheScreen() = Screen{};
    TheScreen().version = version + 1;
    ClearKeys();
    ResetTones();
    SetRandomState(kRandomStart);
    RestoreData({});
    SetCommandLine({});
    ForgetPace();
}

void SaveMachine(MachineState& state) {
    state.screen = TheScreen();
    state.keyboard = SavedKeyboard();
    TheBeeper().Save(state.beeper);
    state.tones = SavedToneSettings();
    state.random = RandomState();
    state.pace = SavedPace();
}

void RestoreMachine(const MachineState& state) {
    TheScreen() = state.screen;
    RestoreKeyboard(state.keyboard);
    TheBeeper().Restore(state.beeper);
    RestoreToneSettings(state.tones);
    SetRandomState(state.random);
    RestorePace(state.pace);
}

bool ValidMachine(const MachineState& state) {
    const Screen& screen = state.screen;
    // One test for all the dots: a colour past 15 leaves a high bit set.
    std::uint8_t high = 0;
    for (const std::uint8_t pixel : screen.pixels) high |= pixel;
    if ((high & 0xF0) != 0) return false;
    for (const Cell& cell : screen.cells)
        if (cell.colour > 31 || cell.kind > CellKind::Right) return false;
    // The cursor stands in the window; column 81 waits to wrap.
    if (screen.row < 1 || screen.row > kWindowRows || screen.column < 1 || screen.column > kColumns + 1)
        return false;
    if (screen.textColour < 0 || screen.textColour > 31) return false;
    for (const std::string& key : state.keyboard.waiting)
        if (key.empty() || key.size() > 2) return false;
    if (!std::isfinite(state.keyboard.quietSince)) return false;
    if (!Beeper::Valid(state.beeper) || !ValidToneSettings(state.tones)) return false;
    if (state.random > 0xFFFFFF) return false;
    return std::isfinite(state.pace.mark);
}

}  // namespace pc98
