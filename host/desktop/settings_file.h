// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop's settings file, bax.conf, as read from the disk.
#pragma once

#include "host/core/settings.h"

#include <optional>
#include <string>
#include <vector>

namespace bax {

// Reads the file at `path`. A file that is not there is no settings file and
// no word; one that cannot be read adds one line to `warnings`. A file of
// the same name with ".txt" after it, as Notepad saves it, is not read
// either, but it adds one line saying so, whether or not `path` is there.
std::optional<SettingsFile> LoadSettingsFile(const std::string& path, std::vector<std::string>& warnings);

// The desktop's settings: the defaults, the settings file at `path` (none
// when empty) and the environment over them. The language they choose (or
// else the system's) becomes the one in use, and the warnings are in it.
Settings LoadSettings(const Lookup& environment, const std::string& path, std::vector<std::string>& warnings);

}  // namespace bax
