// SPDX-License-Identifier: GPL-2.0-or-later
// Where the machine's 640 x 400 screen goes in the window, and how large the
// window is made, in whole numbers of pixels.
#pragma once

#include <string>

namespace bax {

struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Placement&) const = default;
};

// The screen in an output of `width` x `height` device pixels: the largest
// whole scale that fits, in the middle, the rest black; in an output smaller
// than the screen itself, the largest size that fits, in the screen's
// proportions (nearest-neighbour then drops dots evenly).
Placement PlaceScreen(int width, int height);

struct ScaleChoice {
    int scale = 1;
    std::string line;  // why the scale is smaller than asked, for the player; or empty
};

// The window's scale: `asked`, or the largest below it whose window fits in
// the desktop's `width` x `height`, and never less than 1. When the player
// asked for the scale (`playerAsked`) and it does not fit, one line says so.
ScaleChoice FitScale(int asked, bool playerAsked, int width, int height);

}  // namespace bax
