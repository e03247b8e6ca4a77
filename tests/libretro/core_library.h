// SPDX-License-Identifier: GPL-2.0-or-later
// The core as the test frontend loads it, as frontends do on each system:
// dlopen on Linux (core_library_posix.cpp), LoadLibrary on Windows
// (core_library_windows.cpp); the build compiles one of the two.
#pragma once

#include <string>

namespace loader {

// The library at `path`, loaded with every name resolved; null, with what
// went wrong in `error`, when it cannot be.
void* Open(const std::string& path, std::string& error);
// One of its names; null when it has none.
void* Symbol(void* library, const char* name);
void Close(void* library);
// Whether the library at `path` is still loaded into this program.
bool Loaded(const std::string& path);

}  // namespace loader
