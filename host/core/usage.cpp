// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/usage.h"

#include "host/core/settings.h"
#include "host/core/texts.h"
#include "host/core/whole_text.h"

namespace bax {
namespace {

// The help, a paragraph a text, with the system's words and the settings
// put in for the {names}. Lines holding the program's name leave room for
// "bax.exe".
constexpr const char* kUsage[] = {
    N_("Usage: {program} [COMBINATION]\n"
       "       {program} --help | --version\n"),
    N_("Find the lock's hidden four-digit combination. Each of its four dials shows\n"
       "a digit: pick a dial with Left and Right, and turn it with Up and Down.\n"
       "When the dials show the combination, the lock's bar slides open and the\n"
       "game is over.\n"),
    N_("\"{program}\" sets the lock at random. After a turn, a click means that the\n"
       "dial you turned now stands as many steps from its digit of the combination\n"
       "as some other dial stands from its own, both counted upwards (9 turns up\n"
       "to 0). It says neither which dial that is nor whether either is right.\n"
       "Say the combination is 1 2 3 4 and the dials show 2 5 5 0: they stand 1,\n"
       "3, 2 and 6 steps above their digits. Turning dial 3 up to 6 clicks, for it\n"
       "then stands 3 steps above its digit, as dial 2 does; turning dial 4 up to\n"
       "1 does not, as no other dial stands 7 steps above its own.\n"),
    N_("\"{program} 1234\" is practice with a known combination: the lock is set to\n"
       "1 2 3 4, every dial one step above its digit, and the machine plays no\n"
       "click. Only the first four characters count; any other than a digit\n"
       "counts as 0.\n"),
    N_("Keys:\n"
       "  Left, Right  select the dial to the left or right\n"
       "  Up, Down     turn the selected dial\n"
       "  Alt+Enter    full screen on and off\n"
       "  F12          save the screen as a PNG file in the pictures folder\n"
       "A game controller's d-pad and left stick are the four cursor keys.\n"
       "No key quits the game: close the window to leave early.\n"),
    N_("Nothing marks the selected dial, and the click is only heard: set\n"
       "show_selected = 1 for a mark under the selected dial, and show_click = 1\n"
       "for a sign beside the lock while the beeper sounds. For a player who\n"
       "cannot see the screen, speak = 1 says the dials aloud after each key,\n"
       "in the system's voice; the space bar says all four again.\n"),
    N_("Settings, as \"name = value\" lines in the settings file or as BAX_NAME\n"
       "variables (BAX_SCALE=3 and the like), which win over the file:\n"
       "{settings}"),
    N_("Settings file: {file}\n"
       "  # one setting a line; a # starts a comment\n"
       "  scale = 3\n"
       "  show_click = 1\n"),
    N_("More is told in {more}.\n"),
};

}  // namespace

// The size is tested first, so arguments[0] exists when it is read. The comparison is exact:
// "--help 1234" has two arguments and "--Help" differs in case, so both give None, and main goes
// on to run the game with them.
HostOption HostOptionOf(std::span<const std::string> arguments) {
    if (arguments.size() != 1) return HostOption::None;
    if (arguments[0] == "--help") return HostOption::Help;
    if (arguments[0] == "--version") return HostOption::Version;
    return HostOption::None;
}

// Looks each paragraph of kUsage up in the catalogue, fills its blanks and joins the results, all
// in the language in use at the call, so the language has to be chosen before this runs.
std::string UsageText(const SystemWords& words, const std::string& settingsPath) {
    const std::string file = settingsPath.empty() ? std::string(_("none (no home folder)")) : settingsPath;
    // One list serves every paragraph, though a paragraph names only the blanks it needs, or none.
    // The words for {more} are translated here, while the program's name goes in as it is typed.
    const Filling fillings[] = {
        {"program", words.program},
        {"more", _(words.more)},
        {"settings", SettingsHelp()},
        {"file", file},
    };
    std::string text;
    for (const char* paragraph : kUsage) {
        // The newline goes before every paragraph but the first, so one that ends in a newline is
        // followed by an empty line. The settings paragraph ends in {settings}, so there the gap
        // depends on how the text of SettingsHelp ends.
        if (!text.empty()) text += '\n';
        // Translation comes before filling: the catalogue knows the paragraph with its {names}
        // still in it, and a filled one would not be found and would stay English.
        text += Fill(_(paragraph), fillings);
    }
    return text;
}

// BAX_VERSION has to be a string literal, as the compiler joins it to its neighbours: "1.2" would
// give "bax 1.2" and a newline.
std::string VersionText() { return std::string(WholeText("bax " BAX_VERSION "\n")); }

}  // namespace bax
