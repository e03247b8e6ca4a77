// SPDX-License-Identifier: GPL-2.0-or-later
#include "core_library.h"

#include <windows.h>

#include <algorithm>

namespace loader {
namespace {

// Windows' own name of the file: UTF-16, and backslashes, which
// LoadLibrary asks for.
std::wstring WindowsPath(const std::string& path) {
    // The first call only measures: with length -1 the count takes in the closing null, so "a/b"
    // gives 4; a failed conversion gives 0.
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    // The converted null goes, 4 characters becoming 3, as the string keeps its own; pop_back on
    // an empty string would be undefined.
    if (!wide.empty()) wide.pop_back();
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return wide;
}

}  // namespace

void* Open(const std::string& path, std::string& error) {
    HMODULE opened = LoadLibraryW(WindowsPath(path).c_str());
    if (opened == nullptr) error = "LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(opened);
}

void* Symbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void Close(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// GetModuleHandleW adds no reference, so there is no handle to give back.
bool Loaded(const std::string& path) { return GetModuleHandleW(WindowsPath(path).c_str()) != nullptr; }

}  // namespace loader
