// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace bax::trace {
namespace {

int Open() {
    const char* path = std::getenv("BAX_TRACE");
    if (path == nullptr || *path == 0) return -1;
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) std::fprintf(stderr, "bax: BAX_TRACE=\"%s\" cannot be written; no trace\n", path);
    return fd;
}

const int fd = Open();
bool sounding = false;  // the sound thread's alone

// One write a line, no allocation: safe enough from the sound thread.
void Write(const char* what) {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    char line[48];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", what,
                                static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    if (n > 0) (void)!write(fd, line, static_cast<std::size_t>(n));
}

}  // namespace

void Key() {
    if (fd >= 0) Write("key");
}

void Sound(std::span<const std::int16_t> buffer) {
    if (fd < 0) return;
    const bool any = std::any_of(buffer.begin(), buffer.end(), [](std::int16_t s) { return s != 0; });
    if (any && !sounding) Write("sound");
    sounding = any;
}

}  // namespace bax::trace
