// SPDX-License-Identifier: GPL-2.0-or-later
// The host's two command lines, and what they print. Every other command
// line is the game's: the combination, exactly as the machine took it.
#pragma once

#include <span>
#include <string>

namespace bax {

enum class HostOption { None, Help, Version };

// Help for `bax --help` and Version for `bax --version`, each only when it is
// the whole command line; None for anything else, which is a combination.
HostOption HostOptionOf(std::span<const std::string> arguments);

// What the help says in each system's own terms (the desktop takes this
// system's from the system seam).
struct SystemWords {
    const char* program;  // as the player types it: "bax", "bax.exe"
    const char* more;     // where the rest is told: "the manual page, bax(6)"
};

// What `bax --help` prints: the game's goal, what the click means with an
// example, the command line, the keys, the assists, the settings and the
// settings file at `settingsPath` (empty when there is no such place).
std::string UsageText(const SystemWords& words, const std::string& settingsPath);

// What `bax --version` prints.
std::string VersionText();

}  // namespace bax
