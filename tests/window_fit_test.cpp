// SPDX-License-Identifier: GPL-2.0-or-later
// Where the machine's screen goes in a window of any size, and the window's
// scale on a desktop too small for the one asked for.

#include "host/desktop/window_fit.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFit, TheScreenAtTheLargestWholeScaleOrSmallerStillWhole) {
    struct Case {
        int width, height;
        bax::Placement placement;
    };
    const Case cases[] = {
        {640, 400, {0, 0, 640, 400}},
        {1280, 800, {0, 0, 1280, 800}},
        {1279, 800, {319, 200, 640, 400}},
        {1600, 1000, {160, 100, 1280, 800}},  // a tiling desktop's whole output
        {2560, 1600, {0, 0, 2560, 1600}},
        {3000, 1700, {220, 50, 2560, 1600}},
        // Smaller than the screen: all of it, smaller, in its proportions.
        {320, 200, {0, 0, 320, 200}},
        {500, 200, {90, 0, 320, 200}},
        {320, 400, {0, 100, 320, 200}},
        {639, 399, {0, 0, 638, 399}},
        {639, 400, {0, 0, 639, 399}},
        {1, 1, {0, 0, 1, 0}},
        {640, 0, {320, 0, 0, 0}},  // a window folded away to its title
        {0, 0, {0, 0, 0, 0}},
        {-5, 10, {0, 5, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bax::PlaceScreen(c.width, c.height), c.placement) << c.width << " x " << c.height;
    }
}

TEST(WindowFit, AScaleTooLargeForTheDesktopIsMadeSmallerWithAWordWhenAskedFor) {
    struct Case {
        int asked;
        bool playerAsked;
        int width, height;
        int scale;
        const char* line;
    };
    const Case cases[] = {
        {2, false, 1920, 1080, 2, ""},
        {2, true, 1920, 1080, 2, ""},
        {3, true, 1920, 1200, 3, ""},
        // The default on a small desktop is made smaller without a word.
        {2, false, 1024, 768, 1, ""},
        {2, true, 1024, 768, 1,
         "bax: scale 2 needs a window of 1280 x 800, larger than the desktop's 1024 x 768; using scale 1"},
        {8, true, 1920, 1040, 2,
         "bax: scale 8 needs a window of 5120 x 3200, larger than the desktop's 1920 x 1040; "
         "using scale 2, the largest that fits"},
        {1, true, 600, 300, 1, ""},
        {1, true, 1920, 1080, 1, ""},   // the smallest, though a larger one would fit
        {0, false, 1920, 1080, 1, ""},  // never less than the smallest
    };
    for (const Case& c : cases) {
        const bax::ScaleChoice choice = bax::FitScale(c.asked, c.playerAsked, c.width, c.height);
        EXPECT_EQ(choice.scale, c.scale) << c.asked << " on " << c.width << " x " << c.height;
        EXPECT_EQ(choice.line, c.line) << c.asked << " on " << c.width << " x " << c.height;
    }
}

}  // namespace
