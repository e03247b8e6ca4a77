// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/system.h"

#include <cstdlib>

// The constructor saves each variable before it sets the new value, and the destructor hands the
// saved ones back.
Environment::Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
        const char* old = std::getenv(name);
        // Copied into a string, because setting the variable may invalidate the pointer getenv
        // gave.
        saved_.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
        SetVariable(name, value);
    }
}

Environment::~Environment() {
    for (const auto& [name, value] : saved_) SetVariable(name.c_str(), value ? value->c_str() : nullptr);
}

bax::Lookup Variables() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}
