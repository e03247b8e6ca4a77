// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/stack_switch.h"

namespace bax::stacks {

// Writes nothing through its pointers, so a caller's variables keep their values.
void Leaving(void**, const void*, std::size_t) {}

void Arrived(void*, const void**, std::size_t*) {}

}  // namespace bax::stacks
