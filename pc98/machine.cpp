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

}  // namespace pc98
