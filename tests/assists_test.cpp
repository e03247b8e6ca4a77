// SPDX-License-Identifier: GPL-2.0-or-later
// The assists' marks over the machine's screen, and the click's sign in time.

#include "game/lock.h"
#include "host/core/assists.h"
#include "host/core/game_view.h"
#include "host/desktop/png_image.h"
#include "host/desktop/screenshot.h"
#include "pc98/keyboard.h"
#include "pc98/screen.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Rect {
    int x, y, width, height;
    bool Holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

Rect Of(const bax::Box& box) { return {box.x, box.y, box.width, box.height}; }

std::vector<std::uint32_t> Composed(const pc98::Screen& screen) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pc98::Compose(screen, pixels);
    return pixels;
}

std::optional<bax::TextCells> SelectedCells() { return bax::TheGame().selectedCells(); }

// The dial loop of `bax 1234` after the keys, waiting for the next.
void PlayUntilOutOfKeys(TestHost& host, std::vector<std::string> keys) {
    host.script.assign(keys.begin(), keys.end());
    const std::vector<std::string> arguments = {"1234"};
    EXPECT_THROW(RunProgram(arguments), OutOfKeys);
}

TEST(Assists, TheMarksGoOverTheComposedScreenAndNeverIntoTheMachines) {
    TestHost host;
    PlayUntilOutOfKeys(host, {});
    for (int dial = 1; dial <= kDials; ++dial) {
        Selected = static_cast<float>(dial);
        const pc98::Screen before = pc98::TheScreen();
        const std::vector<std::uint32_t> machine = Composed(before);
        std::vector<std::uint32_t> frame = machine;
        const bax::Marks marks{true, SelectedCells()};
        ASSERT_TRUE(marks.selected);
        bax::DrawMarks(marks, frame);

        const pc98::Screen& after = pc98::TheScreen();
        EXPECT_EQ(after.pixels, before.pixels) << "the marks were drawn into the graphics";
        EXPECT_EQ(after.cells, before.cells) << "the marks were written into the text";
        EXPECT_EQ(after.version, before.version);

        // The bar: the rows right under the digit's two cells, every dot of it.
        const int x0 = (marks.selected->column - 1) * pc98::kCellWidth;
        const Rect bar{x0, marks.selected->row * pc98::kCellHeight,
                       marks.selected->columns * pc98::kCellWidth, bax::kSelectedBarRows};
        EXPECT_EQ(bar.x, 264 + 32 * (dial - 1)) << "dial " << dial;
        EXPECT_EQ(bar.y, 240);
        const Rect signs[] = {Of(bax::kClickSignLeft), Of(bax::kClickSignRight)};
        int lit[2] = {0, 0};
        for (int y = 0; y < pc98::kHeight; ++y) {
            for (int x = 0; x < pc98::kWidth; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * pc98::kWidth + x;
                if (bar.Holds(x, y)) {
                    ASSERT_EQ(frame[i], bax::kSelectedColour) << x << "," << y;
                } else if (signs[0].Holds(x, y) || signs[1].Holds(x, y)) {
                    // The signs stand on the black beside the lock, hiding nothing of it.
                    ASSERT_EQ(machine[i], 0u) << x << "," << y;
                    if (frame[i] != machine[i]) {
                        ASSERT_EQ(frame[i], bax::kClickColour) << x << "," << y;
                        ++lit[signs[0].Holds(x, y) ? 0 : 1];
                    }
                } else {
                    ASSERT_EQ(frame[i], machine[i]) << "a mark at " << x << "," << y;
                }
            }
        }
        EXPECT_GT(lit[0], 100) << "the left sign is hardly there";
        EXPECT_EQ(lit[0], lit[1]) << "the two signs are not each other's mirror";
    }

    // Without marks the frame is the machine's.
    std::vector<std::uint32_t> frame = Composed(pc98::TheScreen());
    bax::DrawMarks({}, frame);
    EXPECT_EQ(frame, Composed(pc98::TheScreen()));
}

TEST(Assists, TheClickSignIsALoudspeakerEachSideOfTheLockFacingAway) {
    // The right one, dot for dot: a magnet, a cone and two waves.
    const std::vector<std::string> loudspeaker = {
        "............#............", "...........##............", "..........###.......##...",
        ".........####......###...", "........#####.......###..", ".......######........###.",
        "......#######....#....##.", "#############...###...###", "#############....###..###",
        "#############....###...##", "#############.....##...##", "#############.....##...##",
        "#############.....##...##", "#############.....##...##", "#############....###...##",
        "#############....###..###", "#############...###...###", "......#######....#....##.",
        ".......######........###.", "........#####.......###..", ".........####......###...",
        "..........###.......##...", "...........##............", "............#............",
    };
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight, 0);
    bax::DrawMarks({true, std::nullopt}, frame);
    const auto lit = [&](int x, int y) { return frame[static_cast<std::size_t>(y) * pc98::kWidth + x] != 0; };

    int top = pc98::kHeight, bottom = -1, left = pc98::kWidth, right = -1;
    for (int y = 0; y < pc98::kHeight; ++y) {
        for (int x = 0; x < pc98::kWidth; ++x) {
            // The left sign is the right one's mirror about the screen's middle.
            ASSERT_EQ(lit(x, y), lit(pc98::kWidth - 1 - x, y)) << x << "," << y;
            if (x < pc98::kWidth / 2 || !lit(x, y)) continue;
            top = std::min(top, y), bottom = std::max(bottom, y);
            left = std::min(left, x), right = std::max(right, x);
        }
    }
    ASSERT_GE(right, left) << "no sign";
    std::vector<std::string> drawn;
    for (int y = top; y <= bottom; ++y) {
        std::string row;
        for (int x = left; x <= right; ++x) row += lit(x, y) ? '#' : '.';
        drawn.push_back(row);
    }
    EXPECT_EQ(drawn, loudspeaker);
    // Level with the dials: its middle is the middle of the digits' text row, dots 224 to 239.
    EXPECT_EQ(top + bottom + 1, 224 + 240);
}

// A bar under cells at the screen's edges, in a frame with dots of other
// memory either side: only the part on the screen is drawn, and nothing
// beyond the edge comes round on the next line or outside the frame.
TEST(Assists, AMarkAtTheScreensEdgeIsCutThere) {
    constexpr int kWidth = pc98::kWidth, kHeight = pc98::kHeight;
    constexpr std::size_t kGuard = 64;
    struct Case {
        const char* what;
        bax::TextCells cells;
        int x0, x1, y0, y1;  // the dots drawn, x0 <= x < x1, y0 <= y < y1
    };
    const Case cases[] = {
        {"top left", {0, 1, 2}, 0, 16, 0, 3},
        {"left of the screen", {1, 0, 2}, 0, 8, 16, 19},
        {"right of the screen", {5, 80, 2}, 632, 640, 80, 83},
        {"below the screen", {25, 1, 2}, 0, 0, 0, 0},
        {"bottom right", {24, 80, 1}, 632, 640, 384, 387},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> memory(kGuard + static_cast<std::size_t>(kWidth) * kHeight + kGuard, 0);
        const std::span<std::uint32_t> frame(memory.data() + kGuard,
                                             static_cast<std::size_t>(kWidth) * kHeight);
        bax::DrawMarks({false, c.cells}, frame);
        for (std::size_t i = 0; i < kGuard; ++i) {
            ASSERT_EQ(memory[i], 0u) << "before the frame";
            ASSERT_EQ(memory[memory.size() - 1 - i], 0u) << "after the frame";
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                ASSERT_EQ(frame[static_cast<std::size_t>(y) * kWidth + x], inside ? bax::kSelectedColour : 0u)
                    << x << "," << y;
            }
        }
    }
}

TEST(Assists, TheScreenshotKeySavesTheMachinesDotsWithoutTheMarks) {
    TestHost host;
    PlayUntilOutOfKeys(host, {pc98::kKeyRight});
    ASSERT_EQ(Selected, 2);
    fs::path folder;
    for (std::random_device random; folder.empty() || fs::exists(folder);)
        folder = fs::temp_directory_path() / ("bax-assists-" + std::to_string(random()));
    fs::create_directories(folder);

    // What the window showed at that moment, marks and all.
    std::vector<std::uint32_t> shown = Composed(pc98::TheScreen());
    bax::DrawMarks({true, SelectedCells()}, shown);
    const std::string path = (folder / "bax-0001.png").string();
    ASSERT_EQ(bax::SaveScreenshot(pc98::TheScreen(), folder.string()), "bax: screenshot saved as " + path);
    int width = 0, height = 0;
    std::vector<std::uint32_t> saved;
    std::string error;
    ASSERT_TRUE(bax::ReadPngFile(path, width, height, saved, error)) << error;
    fs::remove_all(folder);
    ASSERT_EQ(width, pc98::kWidth);
    ASSERT_EQ(height, pc98::kHeight);
    for (std::uint32_t& pixel : saved) pixel &= 0xFFFFFF;
    EXPECT_EQ(saved, Composed(pc98::TheScreen()));
    EXPECT_NE(saved, shown);
}

TEST(ClickSign, LightsWhileTheBeeperSoundsAndLongEnoughToBeSeen) {
    struct Step {
        double now;
        double toneLeft;  // what the beeper says at that moment
        bool lit;
        bool begun = false;  // a tone began to sound since the last look
    };
    const double click = 0.0566;  // the click's two tones and the silence between
    const Step steps[] = {
        {0.0, 0, false},
        // A click: lit at once, and for a fifth of a second though it is over sooner.
        {1.0, click, true},
        {1.03, click - 0.03, true},
        {1.06, 0, true},
        {1.199, 0, true},
        {1.201, 0, false},
        // A long tone: lit to its end.
        {2.0, 1.0, true},
        {2.5, 0.5, true},
        {2.99, 0.01, true},
        {3.0, 0, false},
        // A second click while the first one's sign is still lit: lit from it again.
        {5.0, click, true},
        {5.15, click, true},
        {5.34, 0, true},
        {5.351, 0, false},
        // One sound rendered a buffer at a time: its end wavers, and does not count as a new one.
        {6.0, click, true},
        {6.005, click - 0.005 + 0.0107, true},
        {6.2, 0, false},
        // A host held up past a whole click sees it only as begun and over: lit all the same.
        {7.0, 0, true, true},
        {7.199, 0, true},
        {7.201, 0, false},
        // A click seen queued, its tones seen begun a look later: lit from the first look alone.
        {8.0, click, true},
        {8.1, 0, true, true},
        {8.201, 0, false},
    };
    bax::ClickSign sign;
    for (const Step& step : steps) {
        sign.Follow(step.now, step.toneLeft, step.begun);
        EXPECT_EQ(sign.Lit(step.now), step.lit) << "at " << step.now;
        if (step.lit) {
            EXPECT_GT(sign.Until(), step.now);
        }
    }
}

}  // namespace
