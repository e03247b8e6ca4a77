// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/usage.h"

#include "host/core/settings.h"

namespace bax {

HostOption HostOptionOf(std::span<const std::string> arguments) {
    if (arguments.size() != 1) return HostOption::None;
    if (arguments[0] == "--help") return HostOption::Help;
    if (arguments[0] == "--version") return HostOption::Version;
    return HostOption::None;
}

std::string UsageText(const std::string& settingsPath) {
    std::string text =
        "Usage: bax [COMBINATION]\n"
        "       bax --help | --version\n"
        "\n"
        "A four-dial combination lock, as on the NEC PC-9801. Pick a dial with the\n"
        "left and right cursor keys and turn it with up and down; a click after a\n"
        "turn says that the dial has just fallen in step with another. When the\n"
        "dials show the combination, the lock opens and the game is over.\n"
        "\n"
        "The command line is the combination: \"bax 1234\" sets the lock to 1 2 3 4,\n"
        "every dial one step above its digit, and keeps it silent. Only the first\n"
        "four characters count; any other than a digit counts as 0. Without a\n"
        "command line the lock is set at random and clicks.\n"
        "\n"
        "Keys:\n"
        "  Left, Right  select the dial to the left or right\n"
        "  Up, Down     turn the selected dial\n"
        "  Alt+Enter    full screen on and off\n"
        "  F12          save the screen as a PNG file in the pictures folder\n"
        "A game controller's d-pad and left stick are the four cursor keys.\n"
        "No key quits the game: close the window to leave early.\n"
        "\n"
        "Settings, as \"name = value\" lines in the settings file or as BAX_NAME\n"
        "variables (BAX_SCALE=3 and the like), which win over the file:\n";
    text += SettingsHelp();
    text +=
        "\n"
        "Settings file: ";
    text += settingsPath.empty() ? std::string("none (no home folder)") : settingsPath;
    text +=
        "\n"
        "  # one setting a line; a # starts a comment\n"
        "  scale = 3\n"
        "  show_click = 1\n"
        "\n"
        "See the manual page, bax(6), for more.\n";
    return text;
}

std::string VersionText() { return "bax " BAX_VERSION "\n"; }

}  // namespace bax
