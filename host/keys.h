// SPDX-License-Identifier: GPL-2.0-or-later
// What the machine's keyboard would have sent for a key pressed on the host.
#pragma once

#include <SDL_keyboard.h>

#include <string>

namespace bax {

// The machine's key string for one press (or repeat) of a host key: one
// byte for most keys, a zero byte and a code for the extended keys, and ""
// for a key the machine would not have seen.
std::string MachineKey(const SDL_Keysym& key);

// Alt+Enter belongs to the host (full screen on and off), never to the game.
bool IsFullScreenToggle(const SDL_Keysym& key);

}  // namespace bax
