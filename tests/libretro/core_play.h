// SPDX-License-Identifier: GPL-2.0-or-later
// What the core's tests share: the pictures of docs/ and the lock's sound
// as a player meets them, the combination 1234 and its seven presses.
#pragma once

#include "test_frontend.h"

#include "host/desktop/png_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Pixels = std::vector<std::uint32_t>;
using Options = std::map<std::string, std::string>;

constexpr int kWidth = 640, kHeight = 400;
constexpr int kRate = 48000, kFps = 60;
constexpr unsigned kUp = RETRO_DEVICE_ID_JOYPAD_UP, kDown = RETRO_DEVICE_ID_JOYPAD_DOWN,
                   kLeft = RETRO_DEVICE_ID_JOYPAD_LEFT, kRight = RETRO_DEVICE_ID_JOYPAD_RIGHT,
                   kA = RETRO_DEVICE_ID_JOYPAD_A;
// The seven turns and moves that open the lock set to 1234, whose dials start at 2 3 4 5.
constexpr unsigned kOpening[] = {kDown, kRight, kDown, kRight, kDown, kRight, kDown};

inline const Pixels& Doc(const std::string& name) {
    static std::map<std::string, Pixels> pictures;
    Pixels& pixels = pictures[name];
    if (pixels.empty()) {
        int width = 0, height = 0;
        std::string error;
        const std::string path = std::string(BAX_SOURCE_DIR) + "/docs/" + name + ".png";
        if (!bax::ReadPngFile(path, width, height, pixels, error) || width != kWidth || height != kHeight)
            ADD_FAILURE() << "cannot read " << path << ": " << error;
        for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    }
    return pixels;
}

// The combination fixed to `digits`, with `more` options, which win over those.
inline Options Combination(const std::string& digits, Options more = {}) {
    more.try_emplace("bax_combination", "fixed");
    for (int i = 0; i < 4; ++i) more.try_emplace("bax_digit_" + std::to_string(i + 1), 1, digits[i]);
    return more;
}

// Runs until the title is over and the lock stands; the frames it took.
inline int UntilLock(TestFrontend& front) {
    const int start = front.frames;
    // The title is a few hundred dots of text; the lock's picture, thousands.
    const auto lit = [&] {
        return std::count_if(front.picture.begin(), front.picture.end(), [](auto p) { return p != 0; });
    };
    EXPECT_TRUE(front.RunUntil([&] { return lit() > 5000; }, 400));
    return front.frames - start;
}

inline void Open(TestFrontend& front) {
    for (unsigned button : kOpening) front.Tap(button);
}

// Whether the core has told the end of a good run: the opened lock, the
// turns and the time, and how to play again.
inline bool EndTold(const TestFrontend& front) {
    return std::any_of(front.messages.begin(), front.messages.end(),
                       [](const std::string& m) { return m.starts_with("The lock is open: "); });
}

// A run of the beeper's square wave: where it starts, how long it lasts,
// and the lengths of its half waves but the last.
struct Burst {
    std::size_t start, length;
    std::vector<std::size_t> halves;
};
inline std::vector<Burst> Bursts(const std::vector<std::int16_t>& sound, std::size_t from = 0) {
    std::vector<Burst> bursts;
    for (std::size_t i = from; i < sound.size();) {
        if (sound[i] == 0) {
            ++i;
            continue;
        }
        Burst burst{i, 0, {}};
        std::size_t half = i;
        while (i < sound.size() && sound[i] != 0) {
            if ((sound[i] > 0) != (sound[half] > 0)) {
                burst.halves.push_back(i - half);
                half = i;
            }
            ++i;
        }
        burst.length = i - burst.start;
        bursts.push_back(burst);
    }
    return bursts;
}

// The click: two tones of 13 ticks (1/600.5 s) at 69 Hz, 4 ticks apart.
inline void ExpectClick(const std::vector<Burst>& bursts, std::size_t first, const std::string& where) {
    ASSERT_GE(bursts.size(), first + 2) << where;
    const double tone = 13.0 / 600.5 * kRate;  // 1039 samples, 21.6 ms
    const double gap = 4.0 / 600.5 * kRate;    // 320 samples
    const double half = kRate / 69.0 / 2;      // 348 samples
    for (std::size_t b = first; b < first + 2; ++b) {
        EXPECT_NEAR(static_cast<double>(bursts[b].length), tone, 1.5) << where;
        ASSERT_FALSE(bursts[b].halves.empty()) << where;
        for (std::size_t h : bursts[b].halves) EXPECT_NEAR(static_cast<double>(h), half, 1.5) << where;
    }
    EXPECT_NEAR(static_cast<double>(bursts[first + 1].start - bursts[first].start), tone + gap, 1.5) << where;
}
