// SPDX-License-Identifier: GPL-2.0-or-later
// What the in-process tests ask of the operating system, one file for each
// system as the host's own (system_posix.cpp, system_windows.cpp).
#pragma once

#include "host/core/lookup.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets an environment variable for the process; null removes it.
void SetVariable(const char* name, const char* value);

// Sets environment variables for the life of the object (null: unset), and
// puts back what was there.
class Environment {
public:
    Environment(std::initializer_list<std::pair<const char*, const char*>> values);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The process's environment as the host reads it, through its lookup.
bax::Lookup Variables();

// Runs `program` with one argument through the system's command shell, each
// quoted; what std::system returns (0 for a run that ended well).
int RunWithArgument(const std::string& program, const std::string& argument);

// Whether a folder whose write permission is taken away refuses new files:
// not to the superuser, and not on Windows, whose read-only mark on a
// folder means nothing to the files in it.
bool ReadOnlyFoldersRefuseFiles();
