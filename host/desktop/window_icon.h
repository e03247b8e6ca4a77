// SPDX-License-Identifier: GPL-2.0-or-later
// The window's icon: the lock, drawn at build time by tools/make_icon.cpp as
// the installed icons are, and compiled into the program so that the window
// has it wherever the program runs from.
#pragma once

#include <cstdint>

namespace bax {

extern const int kWindowIconSize;
// kWindowIconSize x kWindowIconSize pixels, 0xAARRGGBB, rows from the top.
extern const std::uint32_t kWindowIcon[];

}  // namespace bax
