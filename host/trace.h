// SPDX-License-Identifier: GPL-2.0-or-later
// BAX_TRACE=FILE: a record for measuring the host from outside (the
// benchmark does), one event a line with the monotonic clock's nanoseconds
// (sys::MonotonicNanoseconds):
//   key NS      a key for the game arrived
//   sound NS    a buffer that starts a sound after silence went to the device
//   frame NS    a frame of the screen was presented
// Without the variable each call costs one test of a flag.
#pragma once

#include <cstdint>
#include <span>

namespace bax::trace {

void Key();
void Frame();
// From the sound device's thread, with the buffer just rendered.
void Sound(std::span<const std::int16_t> buffer);

}  // namespace bax::trace
