// SPDX-License-Identifier: GPL-2.0-or-later
// The cursor keys that controllers and on-screen keys hold: one key a
// press, the keyboard's repeat while held, the stick's hysteresis.
#include <gtest/gtest.h>

#include "host/core/held_keys.h"
#include "pc98/keyboard.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using bax::Direction;
using bax::HeldKeys;
using bax::StickAxis;

constexpr Direction kUp = Direction::kUp;
constexpr Direction kDown = Direction::kDown;
constexpr Direction kLeft = Direction::kLeft;
constexpr Direction kRight = Direction::kRight;

// A key and the time it came at, for comparing timelines.
struct Key {
    Direction direction;
    double at;
};

// Takes the keys every millisecond from `from` to `to`, as a host that
// wakes for each would.
void TakeEvery(HeldKeys& held, double from, double to, std::vector<Key>& keys) {
    for (double now = from; now <= to + 1e-9; now += 0.001)
        for (Direction direction : held.Take(now)) keys.push_back({direction, now});
}

std::string Describe(const std::vector<Key>& keys) {
    std::string text;
    for (const Key& key : keys)
        text += std::string(1, "UDLR"[static_cast<int>(key.direction)]) + "@" + std::to_string(key.at) + " ";
    return text;
}

TEST(HeldKeys, EachDirectionIsTheMachinesCursorKey) {
    EXPECT_EQ(bax::CursorKey(kUp), pc98::kKeyUp);
    EXPECT_EQ(bax::CursorKey(kDown), pc98::kKeyDown);
    EXPECT_EQ(bax::CursorKey(kLeft), pc98::kKeyLeft);
    EXPECT_EQ(bax::CursorKey(kRight), pc98::kKeyRight);
    EXPECT_EQ(bax::CursorKey(kUp), (std::string{'\0', 72}));
}

TEST(HeldKeys, ATapIsOneKeyAndAHoldRepeatsAfterHalfASecondThirtyTimesASecond) {
    HeldKeys held;
    // A tap shorter than the delay: one key, no repeat.
    std::vector<Key> keys;
    held.Button(1, kDown, true, 10.0);
    TakeEvery(held, 10.0, 10.3, keys);
    held.Button(1, kDown, false, 10.3);
    TakeEvery(held, 10.3, 12.0, keys);
    ASSERT_EQ(keys.size(), 1u) << Describe(keys);
    EXPECT_EQ(keys[0].direction, kDown);
    EXPECT_DOUBLE_EQ(keys[0].at, 10.0);
    EXPECT_EQ(held.NextDue(), std::numeric_limits<double>::infinity());

    // Held for two seconds: the key at once, then one at 0.5 s and every
    // thirtieth of a second after it, until it is let go.
    keys.clear();
    held.Button(1, kUp, true, 20.0);
    TakeEvery(held, 20.0, 22.0, keys);
    held.Button(1, kUp, false, 22.0);
    TakeEvery(held, 22.0, 23.0, keys);
    ASSERT_EQ(keys.size(), 2u + 45u) << Describe(keys);
    EXPECT_DOUBLE_EQ(keys[0].at, 20.0);
    for (std::size_t i = 1; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].direction, kUp);
        EXPECT_NEAR(keys[i].at, 20.5 + (i - 1) / 30.0, 0.0011);
    }
}

TEST(HeldKeys, TheKeyPressedLastRepeatsAndLettingItGoStopsTheRepeat) {
    // [what, the steps (time, holder, direction, down), the keys expected]
    struct Step {
        double at;
        HeldKeys::Holder holder;
        Direction direction;
        bool down;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<Key> keys;
    };
    const double r = 1.0 / 30.0;
    const Case cases[] = {
        {"a second key takes the repeat over",
         {{0.0, 1, kUp, true}, {0.2, 2, kRight, true}, {0.75, 2, kRight, false}, {0.9, 1, kUp, false}},
         {{kUp, 0.0}, {kRight, 0.2}, {kRight, 0.7}, {kRight, 0.7 + r}}},
        {"letting the first go leaves the second repeating",
         {{0.0, 1, kUp, true}, {0.2, 2, kRight, true}, {0.3, 1, kUp, false}, {0.72, 2, kRight, false}},
         {{kUp, 0.0}, {kRight, 0.2}, {kRight, 0.7}}},
        {"the same direction held twice is one key, down until both let go",
         {{0.0, 1, kLeft, true}, {0.1, 2, kLeft, true}, {0.2, 1, kLeft, false}, {0.52, 2, kLeft, false}},
         {{kLeft, 0.0}, {kLeft, 0.5}}},
        {"one holder with two buttons down gives both",
         {{0.0, 7, kDown, true}, {0.0, 7, kLeft, true}, {0.1, 7, kDown, false}, {0.1, 7, kLeft, false}},
         {{kDown, 0.0}, {kLeft, 0.0}}},
        {"a button let go that was never down changes nothing",
         {{0.0, 1, kRight, false}, {0.1, 1, kUp, true}, {0.2, 2, kUp, false}, {0.55, 1, kUp, false}},
         {{kUp, 0.1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldKeys held;
        std::vector<Key> keys;
        double now = 0;
        for (const Step& step : c.steps) {
            TakeEvery(held, now, step.at - 0.001, keys);
            held.Button(step.holder, step.direction, step.down, step.at);
            now = step.at;
        }
        TakeEvery(held, now, now + 2.0, keys);
        ASSERT_EQ(keys.size(), c.keys.size()) << Describe(keys);
        for (std::size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].direction, c.keys[i].direction) << i;
            EXPECT_NEAR(keys[i].at, c.keys[i].at, 0.0011) << i;
        }
        EXPECT_FALSE(held.AnyDown());
    }
}

TEST(HeldKeys, AHolderThatGoesLetsGoOfAllItHeld) {
    HeldKeys held;
    held.Button(3, kUp, true, 0.0);
    held.Stick(3, StickAxis::kX, 1.0, 0.0);
    held.Button(4, kDown, true, 0.1);
    EXPECT_EQ(held.Take(0.1).size(), 3u);
    held.Forget(3);
    // The other holder's key still repeats, as it was pressed last.
    EXPECT_TRUE(held.AnyDown());
    EXPECT_NEAR(held.NextDue(), 0.6, 1e-9);
    held.Forget(4);
    EXPECT_FALSE(held.AnyDown());
    EXPECT_TRUE(held.Take(5.0).empty());
    // Pressed last, then forgotten: no repeat is left behind.
    held.Button(5, kLeft, true, 6.0);
    held.Button(6, kRight, true, 6.1);
    held.Forget(6);
    held.Take(6.1);
    EXPECT_EQ(held.NextDue(), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(held.Take(9.0).empty());
}

TEST(HeldKeys, AHostHeldUpGetsOneRepeatAndThenTheCadenceFromThere) {
    HeldKeys held;
    held.Button(1, kRight, true, 0.0);
    EXPECT_EQ(held.Take(0.0).size(), 1u);
    EXPECT_LT(held.NextDue(), 0.5 + 1e-9);
    // Asleep until 2 s: one repeat, not fifty.
    EXPECT_EQ(held.Take(2.0).size(), 1u);
    EXPECT_TRUE(held.Take(2.0).empty());
    EXPECT_NEAR(held.NextDue(), 2.0 + 1.0 / 30.0, 1e-9);
    // A key waiting to be taken is due at once.
    held.Button(1, kUp, true, 2.01);
    EXPECT_EQ(held.NextDue(), -std::numeric_limits<double>::infinity());
}

TEST(HeldKeys, AStickCountsPastHalfWayAndLetsGoOnlyUnderThreeEighths) {
    // [axis, value, the key it gives ('-' none)], one stick in order.
    struct Move {
        StickAxis axis;
        double value;
        char key;
    };
    const Move moves[] = {
        {StickAxis::kX, 0.3, '-'},   {StickAxis::kX, 0.49, '-'},
        {StickAxis::kX, 0.5, 'R'},   {StickAxis::kX, 0.45, '-'},
        {StickAxis::kX, 0.38, '-'},  {StickAxis::kX, 0.52, '-'},
        {StickAxis::kX, 0.37, '-'},  {StickAxis::kX, 0.49, '-'},
        {StickAxis::kX, 1.0, 'R'},   {StickAxis::kX, -1.0, 'L'},
        {StickAxis::kX, -0.4, '-'},  {StickAxis::kX, 0.4, '-'},
        {StickAxis::kX, -0.45, '-'}, {StickAxis::kY, -0.6, 'U'},
        {StickAxis::kX, -0.6, 'L'},  {StickAxis::kY, -0.4, '-'},
        {StickAxis::kY, 0.8, 'D'},   {StickAxis::kX, 0.0, '-'},
        {StickAxis::kY, 0.0, '-'},   {StickAxis::kY, std::numeric_limits<double>::quiet_NaN(), '-'},
    };
    HeldKeys held;
    double now = 0;
    std::string given;
    std::string expected;
    for (const Move& move : moves) {
        now += 0.1;  // never long enough to repeat
        held.Stick(9, move.axis, move.value, now);
        std::string keys;
        for (Direction direction : held.Take(now)) keys += "UDLR"[static_cast<int>(direction)];
        given += keys.empty() ? "-" : keys;
        given += ' ';
        expected += move.key;
        expected += ' ';
    }
    EXPECT_EQ(given, expected);
    EXPECT_FALSE(held.AnyDown());

    // What is held after each move: [value on the x axis, held].
    const std::pair<double, bool> across[] = {
        {-0.5, true}, {-0.4, true},   // half way exactly presses; back to 0.4 still holds
        {1.0, true},  {-0.4, false},  // straight from one side to just past the middle: let go
        {-1.0, true}, {0.4, false},
        {1.0, true},  {0.375, true},  // three eighths exactly is not yet under them
    };
    for (const auto& [value, down] : across) {
        now += 0.1;
        held.Stick(9, StickAxis::kX, value, now);
        EXPECT_EQ(held.AnyDown(), down) << value;
    }
    held.Stick(9, StickAxis::kX, 0.0, now);

    // A stick first seen between the two points holds nothing.
    HeldKeys fresh;
    fresh.Stick(3, StickAxis::kY, 0.4, 0);
    fresh.Stick(4, StickAxis::kX, 0.4, 0);
    EXPECT_FALSE(fresh.AnyDown());
}

TEST(HeldKeys, AButtonPressedTwiceIsStillHeld) {
    HeldKeys held;
    held.Button(1, kUp, true, 0);
    held.Button(1, kUp, true, 0);
    EXPECT_TRUE(held.AnyDown());
    held.Button(1, kUp, false, 0);
    EXPECT_FALSE(held.AnyDown());
}

}  // namespace
