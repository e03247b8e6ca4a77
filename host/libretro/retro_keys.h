// SPDX-License-Identifier: GPL-2.0-or-later
// The libretro frontend's keyboard, in the host core's terms: a RETROK_
// key code and its modifiers as a KeyPress, and which of them are the
// machine's cursor keys.
#pragma once

#include "host/core/held_keys.h"
#include "host/core/key_table.h"

#include <cstdint>
#include <optional>

namespace bax {

// A libretro key code (RETROK_*) with its modifiers (RETROKMOD_*). The
// frontend gives one code a key, so it is the key's place and its name both.
KeyPress RetroKeyPress(unsigned keycode, std::uint16_t modifiers);

// The direction of a cursor key; none for any other key.
std::optional<Direction> RetroCursor(unsigned keycode);

// A key of the frontend's keyboard, as its callback gave it.
struct RetroKeyEvent {
    bool down = false;
    unsigned keycode = 0;         // RETROK_*, below RETROK_LAST
    std::uint16_t modifiers = 0;  // RETROKMOD_*, kRetroModifiers at most
    bool operator==(const RetroKeyEvent&) const = default;
};

// The modifiers a key can come with.
extern const std::uint16_t kRetroModifiers;

// The event a frontend's key makes: its modifiers those there are; none for
// a key code that is none of libretro's.
std::optional<RetroKeyEvent> RetroKey(bool down, unsigned keycode, std::uint16_t modifiers);

}  // namespace bax
