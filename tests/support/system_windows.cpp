// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/system.h"

#include <stdlib.h>

#include <cstdlib>

void SetVariable(const char* name, const char* value) {
    // An empty value removes the variable on Windows.
    _putenv_s(name, value == nullptr ? "" : value);
}

bool ReadOnlyFoldersRefuseFiles() { return false; }

int RunWithArgument(const std::string& program, const std::string& argument) {
    // cmd.exe takes the first and the last quote off a command line that
    // holds more than one pair: one more pair around it all keeps both.
    return std::system(("\"\"" + program + "\" \"" + argument + "\"\"").c_str());
}
