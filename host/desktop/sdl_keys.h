// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's key events in the host core's terms: the scancode gives the key's
// place, the key code what the key map calls it.
#pragma once

#include "host/core/key_table.h"

#include <SDL_keyboard.h>

namespace bax {

KeyPress SdlKeyPress(const SDL_Keysym& key);

}  // namespace bax
