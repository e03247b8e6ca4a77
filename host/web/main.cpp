// SPDX-License-Identifier: GPL-2.0-or-later
// BAX in a browser. The page hands over the command tail from its address
// (index.html?1234 plays the combination 1234) once the player has pressed
// a key or clicked, so that the title's clicks can be heard.

#include "game/lock.h"
#include "host/web/web_host.h"
#include "platform/clock.h"
#include "platform/host.h"

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // Never destroyed: the run ends through Exit.
    auto* host = new bax::WebHost();
    pc98::AttachHost(*host);
    // A browser always keeps the machine's pace: the page has no settings.
    pc98::SetPaced(true);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    RunProgram(arguments);
}
