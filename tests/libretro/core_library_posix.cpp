// SPDX-License-Identifier: GPL-2.0-or-later
#include "core_library.h"

#include <dlfcn.h>

namespace loader {

void* Open(const std::string& path, std::string& error) {
    void* opened = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) error = dlerror();
    return opened;
}

void* Symbol(void* library, const char* name) { return dlsym(library, name); }

void Close(void* library) { dlclose(library); }

bool Loaded(const std::string& path) {
    // RTLD_NOLOAD loads nothing: it gives a handle only when the library is already in the
    // process.
    void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (still == nullptr) return false;
    // That handle is one more reference; kept, it would hold the library loaded after Close.
    dlclose(still);
    return true;
}

}  // namespace loader
