// SPDX-License-Identifier: GPL-2.0-or-later
// The screenshot key (F12): the machine's 640 x 400 screen, dot for dot as
// the monitor shows it, saved as a PNG file that never replaces another.
#pragma once

#include "host/core/lookup.h"
#include "pc98/screen.h"

#include <string>

namespace bax {

// Saves what `screen` shows as `folder`/bax-NNNN.png, NNNN the lowest number
// from 0001 whose file does not exist yet; the file is created exclusively,
// so two savers can never write the same one. Returns what to tell the
// player: where it went, or why not.
std::string SaveScreenshot(const pc98::Screen& screen, const std::string& folder);

// The key itself: saves the machine's screen into the pictures folder
// (sys::PicturesFolder, from `environment`) and says on stderr, in one line, where it went or
// why it could not.
void TakeScreenshot(const Lookup& environment);

}  // namespace bax
