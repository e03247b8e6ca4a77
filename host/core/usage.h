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

// What `bax --help` prints: the keys, the command line, the settings and the
// settings file at `settingsPath` (empty when there is no such place).
std::string UsageText(const std::string& settingsPath);

// What `bax --version` prints.
std::string VersionText();

}  // namespace bax
