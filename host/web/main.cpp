// SPDX-License-Identifier: GPL-2.0-or-later
// BAX in a browser. The page hands over the command tail from its address
// (index.html?1234 plays the combination 1234) once the player has pressed
// a key, clicked or tapped, so that the title's clicks can be heard.

#include "host/web/web_front_end.h"

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    // Never destroyed: the run ends through the core's Exit.
    auto* front = new bax::WebFrontEnd();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    front->Core().Run(arguments);
}
