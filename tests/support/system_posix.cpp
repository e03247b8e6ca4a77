// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/system.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

// A null value unsets the variable; the 1 passed to setenv lets it replace a value already there.
void SetVariable(const char* name, const char* value) {
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}

bool ReadOnlyFoldersRefuseFiles() { return geteuid() != 0; }

// The quotes keep a path with spaces in one piece.
int RunWithArgument(const std::string& program, const std::string& argument) {
    return std::system(("\"" + program + "\" \"" + argument + "\"").c_str());
}
