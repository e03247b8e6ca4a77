// SPDX-License-Identifier: GPL-2.0-or-later
// A record for measuring the host from outside (the benchmark reads it), one
// event a line with the nanoseconds of a clock that never steps back:
//   key NS      a key for the game arrived
//   sound NS    a buffer that starts a sound after silence went to the device
//   frame NS    a frame of the screen was presented
//   tone NS     a tone of the beeper had begun, as the host core next looked
//   hold NS     the opened lock began to wait for the player's answer (a
//               press from before it is none)
// The desktop writes it to the file BAX_TRACE names, the page to an array
// of its own. Until it is started each call costs one test of a flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bax::trace {

// Where the lines go: called with one whole line at a time, from any thread;
// it must not allocate. The clock gives each line its time, in nanoseconds
// of a clock that never steps back (the front end's system's).
using Sink = void (*)(const char* line, std::size_t size);
using Clock = std::int64_t (*)();
void Start(Sink sink, Clock clock);
void Stop();

void Key();
void Frame();
void Tone();
void Hold();
// From the sound device's thread, with the buffer just rendered.
void Sound(std::span<const std::int16_t> buffer);

}  // namespace bax::trace
