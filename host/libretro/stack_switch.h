// SPDX-License-Identifier: GPL-2.0-or-later
// The thread moving between its own stack and the game's fiber, as told
// to a tool that watches every stack (AddressSanitizer in the instrumented
// build, stack_switch_sanitized.cpp); elsewhere nothing is told, and these
// do nothing (stack_switch_plain.cpp). The build compiles one of the two.
#pragma once

#include <cstddef>

namespace bax::stacks {

// Just before the thread moves to the stack of `size` bytes from `bottom`:
// what is kept of the stack it leaves goes to `kept` (null when that stack
// is left for good).
void Leaving(void** kept, const void* bottom, std::size_t size);

// Just after it came: `kept` is what Leaving kept of this stack (null the
// first time), and the stack it came from is told, when asked for.
void Arrived(void* kept, const void** bottom, std::size_t* size);

}  // namespace bax::stacks
