// SPDX-License-Identifier: GPL-2.0-or-later
// A libretro frontend in the same program as the core, for the fuzz target
// of its save states and the program that makes its seeds: the core's entry
// points called directly, its pictures and sound taken and dropped, the
// joypad, the keyboard and the options as a player would set them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace fuzz {

// Loads the core and starts its game, with these options (the rest their
// defaults); once a program.
void StartCore(const std::map<std::string, std::string>& options = {});

void RunFrames(int frames);
// The joypad's buttons held from now on (RETRO_DEVICE_ID_JOYPAD_* bits).
void Hold(std::uint16_t buttons);
// A key of the keyboard, as the frontend's keyboard sends it.
void Key(bool down, unsigned keycode);
// An option changed, as a player does in the menu.
void SetOption(const std::string& key, const std::string& value);

}  // namespace fuzz
