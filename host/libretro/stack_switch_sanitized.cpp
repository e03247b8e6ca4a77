// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/stack_switch.h"

#include <sanitizer/common_interface_defs.h>

namespace bax::stacks {

// Passes each move between stacks to the sanitizer's paired fiber calls: start before the switch,
// finish once on the new stack.
void Leaving(void** kept, const void* bottom, std::size_t size) {
    __sanitizer_start_switch_fiber(kept, bottom, size);
}

void Arrived(void* kept, const void** bottom, std::size_t* size) {
    __sanitizer_finish_switch_fiber(kept, bottom, size);
}

}  // namespace bax::stacks
