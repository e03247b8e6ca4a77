// SPDX-License-Identifier: GPL-2.0-or-later
// BAX in a browser. The page hands over the command tail from its address
// (index.html?1234 plays the combination 1234) once the player has pressed
// a key, clicked or tapped, so that the title's clicks can be heard.

#include "game/lock.h"
#include "host/web/web_host.h"
#include "platform/clock.h"
#include "platform/host.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char* argv[]) {
    // The game says where its selected dial's digit stands, for the page's
    // mark under it; the host knows nothing else of the game.
    bax::SelectedCells selected = []() -> std::optional<bax::TextCells> {
        const std::optional<DigitCells> cells = SelectedDigitCells();
        if (!cells) return std::nullopt;
        return bax::TextCells{cells->row, cells->column, cells->columns};
    };
    // Never destroyed: the run ends through Exit.
    auto* host = new bax::WebHost(std::move(selected));
    pc98::AttachHost(*host);
    // A browser always keeps the machine's pace; the page's options are
    // the assists, which it sends as the run starts and whenever they change.
    pc98::SetPaced(true);

    const std::vector<std::string> arguments(argv + 1, argv + argc);
    RunProgram(arguments);
}
