// SPDX-License-Identifier: GPL-2.0-or-later
// The assists for players who need them: marks the host draws over the
// machine's composed screen, never into its text or graphics, so that F12
// and everything the game reads stay the machine's own.
//
//   the click's sign   beside the lock, while the beeper sounds a tone
//   the selected dial  a bar under the selected dial's digit
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace bax {

// Text cells of the machine's screen: `columns` cells from `column` in
// `row`, both counted from 1.
struct TextCells {
    int row = 0;
    int column = 0;
    int columns = 0;
    bool operator==(const TextCells&) const = default;
};

struct Marks {
    bool click = false;                 // the click's sign is lit
    std::optional<TextCells> selected;  // the cells of the selected dial's digit
    bool operator==(const Marks&) const = default;
};

// The marks' colours: amber for the click, red for the selected dial, neither
// among the machine's black and white, so that a mark is never taken for the
// game's own dots.
inline constexpr std::uint32_t kClickColour = 0xFFB000;
inline constexpr std::uint32_t kSelectedColour = 0xFF2020;

// The click's sign: a loudspeaker on either side of the lock, level with
// the dials, in the black beside the picture.
struct Box {
    int x, y, width, height;
};
inline constexpr Box kClickSignLeft{170, 216, 32, 32};
inline constexpr Box kClickSignRight{438, 216, 32, 32};
// The bar under a digit: the rows just below its cells.
inline constexpr int kSelectedBarRows = 3;

// Draws `marks` over `frame`, the composed screen (pc98::kWidth x
// pc98::kHeight pixels, 0xRRGGBB); the bits above those are left alone.
void DrawMarks(const Marks& marks, std::span<std::uint32_t> frame);

// When the click's sign is lit. A click is two tones of 22 ms, too short to
// be seen at a glance: the sign stays at least this long after a sound
// starts, and for as long as the beeper still has a tone to sound.
inline constexpr double kClickSignSeconds = 0.2;

class ClickSign {
public:
    // At `now`, the beeper has `toneLeft` seconds of tone still to sound;
    // `begun`: a tone began since the last look, though it may be over.
    void Follow(double now, double toneLeft, bool begun = false);
    bool Lit(double now) const { return now < until_; }
    // When the sign goes out; minus infinity once it has.
    double Until() const { return until_; }

    // Every member, handed to `visit` in turn, for a host that saves the
    // sign with the run (run_state.cpp).
    template <typename Visit>
    void Members(Visit&& visit) {
        visit(until_, toneEnd_, sawTone_);
    }

private:
    double until_ = -std::numeric_limits<double>::infinity();
    double toneEnd_ = -std::numeric_limits<double>::infinity();
    bool sawTone_ = false;  // the last look found a tone still to sound
};

}  // namespace bax
