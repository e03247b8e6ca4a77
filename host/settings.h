// SPDX-License-Identifier: GPL-2.0-or-later
// The player's settings. The command line is the game's own (it holds the
// combination), so the host takes its settings from the settings file,
// bax.conf, and from BAX_ environment variables, which win over the file.
//
//   # bax.conf: one setting a line, its name without BAX_ in lower case
//   scale = 3
//   show_click = 1
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bax {

struct Settings {
    int scale = 2;              // BAX_SCALE: window pixels per screen pixel, 1-8
    bool scaleAsked = false;    // the scale came from the file or the environment
    bool fullScreen = false;    // BAX_FULLSCREEN=1: start in full screen
    bool fast = false;          // BAX_FAST=1: do not slow down to the machine's speed
    bool showClick = false;     // BAX_SHOW_CLICK=1: a sign on the screen while a tone sounds
    bool showSelected = false;  // BAX_SHOW_SELECTED=1: a mark under the selected dial
    bool hold = false;          // BAX_HOLD=1: keep the opened lock until a key
    int volume = 100;           // BAX_VOLUME: the beeper's loudness in percent, 0-100
    bool operator==(const Settings&) const = default;
};

inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 8;

// Looks a variable up; null when it is not set.
using Lookup = std::function<const char*(const char*)>;

// The settings file as read: where it is, and what it holds.
struct SettingsFile {
    std::string path;
    std::string text;
};

// Reads the file at `path`. A file that is not there is no settings file and
// no word; one that cannot be read adds one line to `warnings`.
std::optional<SettingsFile> LoadSettingsFile(const std::string& path,
                                             std::vector<std::string>& warnings);

// The defaults, then the file's lines, then the environment over them. A
// line or value that cannot be used adds one line to `warnings` (a line's
// names the file and the line number) and leaves that setting as it was; an
// unset or empty variable leaves it without a word.
Settings ReadSettings(const Lookup& environment, const std::optional<SettingsFile>& file,
                      std::vector<std::string>& warnings);

// The same without a file.
Settings ReadSettings(const Lookup& environment, std::vector<std::string>& warnings);

}  // namespace bax
