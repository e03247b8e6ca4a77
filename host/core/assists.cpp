// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/assists.h"

#include "pc98/screen.h"

#include <algorithm>
#include <cmath>

namespace bax {
namespace {

void Put(std::span<std::uint32_t> frame, int x, int y, std::uint32_t colour) {
    if (x < 0 || x >= pc98::kWidth || y < 0 || y >= pc98::kHeight) return;
    std::uint32_t& pixel = frame[static_cast<std::size_t>(y) * pc98::kWidth + x];
    pixel = (pixel & 0xFF000000u) | colour;
}

// Whether the dot (u, v) of a 32 x 32 box belongs to a loudspeaker facing
// to the right: its magnet, its cone and two waves.
bool Loudspeaker(int u, int v) {
    const double du = u + 0.5, dv = v + 0.5 - 16;
    if (u >= 2 && u <= 7 && v >= 11 && v <= 20) return true;
    if (u >= 8 && u <= 14 && std::abs(dv) <= 5 + (u - 7)) return true;
    const double r = std::hypot(du - 14, dv);
    const bool ahead = du > 14 && std::abs(dv) <= (du - 14) * 1.2;
    return ahead && ((r >= 6 && r <= 8.5) || (r >= 11 && r <= 13.5));
}

void DrawLoudspeaker(std::span<std::uint32_t> frame, const Box& box, bool facingLeft) {
    for (int v = 0; v < box.height; ++v) {
        for (int u = 0; u < box.width; ++u) {
            if (Loudspeaker(facingLeft ? box.width - 1 - u : u, v))
                Put(frame, box.x + u, box.y + v, kClickColour);
        }
    }
}

}  // namespace

void DrawMarks(const Marks& marks, std::span<std::uint32_t> frame) {
    if (marks.click) {
        DrawLoudspeaker(frame, kClickSignLeft, true);
        DrawLoudspeaker(frame, kClickSignRight, false);
    }
    if (marks.selected) {
        const TextCells& cells = *marks.selected;
        const int left = (cells.column - 1) * pc98::kCellWidth;
        const int right = left + cells.columns * pc98::kCellWidth;
        const int top = cells.row * pc98::kCellHeight;
        for (int y = top; y < top + kSelectedBarRows; ++y) {
            for (int x = left; x < right; ++x) Put(frame, x, y, kSelectedColour);
        }
    }
}

void ClickSign::Follow(double now, double toneLeft, bool begun) {
    // A host that a busy machine held up may look only after the beeper has
    // sounded all of a click it never saw queued: the click lights the sign
    // all the same. One it saw queued lit the sign then.
    if (begun && !sawTone_) until_ = std::max(until_, now + kClickSignSeconds);
    sawTone_ = toneLeft > 0;
    if (toneLeft <= 0) return;
    const double end = now + toneLeft;
    // The end moves on only when the beeper has a tone it did not have
    // before: a sound has started. (Within one sound it wavers by the sound
    // device's buffer, as the beeper is played a buffer at a time.)
    if (end > toneEnd_ + 0.05) until_ = std::max(until_, now + kClickSignSeconds);
    toneEnd_ = end;
    until_ = std::max(until_, end);
}

}  // namespace bax
