// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/trace.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace bax::trace {
namespace {

// Turns events into timed lines for a sink that may be set or cleared while other threads report.
// Each event call goes through one writer, which does nothing without a sink; sound buffers are
// first reduced to the moment silence ends.
std::atomic<Sink> sink{nullptr};
std::atomic<Clock> stamp{nullptr};
bool sounding = false;  // the sound thread's alone

// One write a line, no allocation: safe enough from the sound thread.
void Write(const char* what) {
    const Sink to = sink.load(std::memory_order_acquire);
    if (to == nullptr) return;
    char line[48];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", what,
                                static_cast<long long>(stamp.load(std::memory_order_relaxed)()));
    if (n > 0) to(line, static_cast<std::size_t>(n));
}

}  // namespace

void Start(Sink to, Clock time) {
    // The clock goes in before the sink's release store, so a writer whose acquire load finds this
    // sink also finds a clock to call.
    stamp.store(time, std::memory_order_relaxed);
    sink.store(to, std::memory_order_release);
}

void Stop() { sink.store(nullptr, std::memory_order_release); }

void Key() { Write("key"); }

void Frame() { Write("frame"); }

void Tone() { Write("tone"); }

void Hold() { Write("hold"); }

void Sound(std::span<const std::int16_t> buffer) {
    if (sink.load(std::memory_order_relaxed) == nullptr) return;
    const bool any = std::any_of(buffer.begin(), buffer.end(), [](std::int16_t s) { return s != 0; });
    // Buffers that are silent, loud, loud, silent, loud write two lines.
    if (any && !sounding) Write("sound");
    sounding = any;
}

}  // namespace bax::trace
