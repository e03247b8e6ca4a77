// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/trace.h"

#include "host/system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bax::trace {
namespace {

// Writes timestamped event lines to the file that BAX_TRACE names, opened once during static
// initialisation. Key, Frame and Sound share that one handle and test it before a line is
// formatted, so an unset or empty variable leaves them without effect. Sound also remembers
// whether its previous buffer held a nonzero sample.
sys::LineFile Open() {
    sys::LineFile file;
    const char* path = std::getenv("BAX_TRACE");
    if (path == nullptr || *path == 0) return file;
    if (!file.Open(path)) std::fprintf(stderr, "bax: BAX_TRACE=\"%s\" cannot be written; no trace\n", path);
    return file;
}

const sys::LineFile file = Open();
bool sounding = false;  // the sound thread's alone

// One write a line, no allocation: safe enough from the sound thread.
void Write(const char* what) {
    char line[48];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", what,
                                static_cast<long long>(sys::MonotonicNanoseconds()));
    if (n > 0) file.Write(line, static_cast<std::size_t>(n));
}

}  // namespace

void Key() {
    if (file.IsOpen()) Write("key");
}

void Frame() {
    if (file.IsOpen()) Write("frame");
}

void Sound(std::span<const std::int16_t> buffer) {
    if (!file.IsOpen()) return;
    const bool any = std::any_of(buffer.begin(), buffer.end(), [](std::int16_t s) { return s != 0; });
    // Only the step from silence to sound is written: buffers silent, loud, loud, silent, loud
    // give two lines.
    if (any && !sounding) Write("sound");
    sounding = any;
}

}  // namespace bax::trace
