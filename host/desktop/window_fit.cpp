// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/window_fit.h"

#include "host/core/texts.h"
#include "pc98/screen.h"

#include <algorithm>

namespace bax {

// Works out, in whole pixels, where the screen sits in an output and which window scale a desktop
// can hold. The two functions share no state; both measure against pc98::kWidth and pc98::kHeight.
Placement PlaceScreen(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    int w = 0, h = 0;
    // Whole division: 1920 x 1080 gives min(3, 2) = 2, so 1280 x 800 at (320, 140); 0 means that
    // one side is too small for scale 1.
    const int scale = std::min(width / pc98::kWidth, height / pc98::kHeight);
    if (scale >= 1) {
        w = pc98::kWidth * scale;
        h = pc98::kHeight * scale;
    } else if (width * pc98::kHeight <= height * pc98::kWidth) {
        // Narrower than the screen's proportions: the width decides.
        w = width;
        // For 320 x 300, h is 320 * 400 / 640 = 200, leaving 50 rows above and below.
        h = static_cast<int>(static_cast<long long>(width) * pc98::kHeight / pc98::kWidth);
    } else {
        h = height;
        w = static_cast<int>(static_cast<long long>(height) * pc98::kWidth / pc98::kHeight);
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

ScaleChoice FitScale(int asked, bool playerAsked, int width, int height) {
    ScaleChoice choice;
    choice.scale = std::max(asked, 1);
    // Stops at 1 even when that window does not fit either.
    while (choice.scale > 1 && (pc98::kWidth * choice.scale > width || pc98::kHeight * choice.scale > height))
        --choice.scale;
    // Compared with `asked` as given, so an `asked` below 1, raised to 1 above, makes no line.
    if (playerAsked && choice.scale < asked) {
        const Filling fillings[] = {
            {"asked", std::to_string(asked)},
            {"width", std::to_string(pc98::kWidth * asked)},
            {"height", std::to_string(pc98::kHeight * asked)},
            {"desktop_width", std::to_string(width)},
            {"desktop_height", std::to_string(height)},
            {"scale", std::to_string(choice.scale)},
        };
        // At scale 1 the words leave out "the largest that fits", since the loop ends there
        // without a fit being certain.
        choice.line =
            "bax: " + Fill(choice.scale > 1 ? _("scale {asked} needs a window of {width} x {height}, larger "
                                                "than the desktop's {desktop_width} x {desktop_height}; "
                                                "using scale {scale}, the largest that fits")
                                            : _("scale {asked} needs a window of {width} x {height}, larger "
                                                "than the desktop's {desktop_width} x {desktop_height}; "
                                                "using scale {scale}"),
                           fillings);
    }
    return choice;
}

}  // namespace bax
