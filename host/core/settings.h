// SPDX-License-Identifier: GPL-2.0-or-later
// The player's settings, one model for every front end. The command line is
// the game's own (it holds the combination), so the host takes its settings
// from "name = value" lines (the desktop's settings file, bax.conf; the
// page's options) and from BAX_ environment variables, which win over them.
//
//   # bax.conf: one setting a line, its name without BAX_ in lower case
//   scale = 3
//   show_click = 1
#pragma once

#include "host/core/lookup.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bax {

struct Settings {
    int scale = 2;              // window pixels per screen pixel, 1-8
    bool scaleAsked = false;    // the scale came from the player, not the default
    bool fullScreen = false;    // start in full screen
    bool fast = false;          // do not slow down to the machine's speed
    bool showClick = false;     // a sign on the screen while a tone sounds
    bool showSelected = false;  // a mark under the selected dial
    bool hold = false;          // keep the opened lock until a key
    int volume = 100;           // the beeper's loudness in percent, 0-100
    bool speak = false;         // say the dials aloud, for a player who cannot see them
    std::string language;       // of the host's texts: a code of Languages(), or empty for the system's
    bool operator==(const Settings&) const = default;
};

inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 8;

// One setting as the file, the environment, the help and the front ends'
// menus know it.
struct SettingInfo {
    const char* name;  // in the file; the variable is BAX_ and this in capitals
    int Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
    int low = 0, high = 1;
    const char* help;  // what it does, in a few words, as the catalogue has it (texts.h)
    // A setting the player may change in a front end's own menu (the page's
    // Options): its name there, and what it does in whole sentences. Null
    // for the desktop window's own (its scale, full screen, the pace).
    const char* label = nullptr;
    const char* about = nullptr;
    // A setting that is one of a few words (the language): where it goes,
    // and its words. Empty, it is the default.
    std::string Settings::*choice = nullptr;
    std::vector<std::string> (*choices)() = nullptr;
};

// Every setting, in the order the help lists them.
std::span<const SettingInfo> AllSettings();

// The environment variable of a setting: "BAX_SCALE" for "scale".
std::string VariableOf(const SettingInfo& setting);

// The settings as the help lists them, one a line:
//   "  scale          1-8   the window's scale of the 640 x 400 screen (2)"
//   "  language       code  the language bax writes and speaks in (the system's)"
std::string SettingsHelp();

// The language a setting's value names: one of the catalogue's, matched as
// the system's languages are (texts.h: "ja_JP.UTF-8" is "ja"), or "en" for
// a language it does not have; null when the value is no language at all.
const char* LanguageOfSetting(std::string_view value);

// Lines of settings as read: where they came from (a file's path, said in
// each warning with the line's number), and what they hold: the file's
// bytes, in UTF-8 or UTF-16 (see FileText).
struct SettingsFile {
    std::string path;
    std::string text;
};

// The defaults, then the file's lines, then the environment over them. A
// line or value that cannot be used adds one line to `warnings` (a line's
// names the file and the line number) and leaves that setting as it was; an
// unset or empty variable leaves it without a word.
Settings ReadSettings(const Lookup& environment, const std::optional<SettingsFile>& file,
                      std::vector<std::string>& warnings);

// The settings of "name = value" lines with no environment over them (the
// page's options, the libretro core's), told in warnings as from `source`.
Settings SettingsFromText(const std::string& source, const std::string& text,
                          std::vector<std::string>& warnings);

}  // namespace bax
