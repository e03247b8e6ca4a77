// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/held_keys.h"

#include "pc98/keyboard.h"

#include <cmath>

namespace bax {
namespace {

constexpr std::uint8_t Bit(Direction direction) {
    return static_cast<std::uint8_t>(1u << static_cast<int>(direction));
}

constexpr double kNever = std::numeric_limits<double>::infinity();

// The stick's directions on each axis, negative side first: up is -1 on
// the vertical axis, as both SDL and the browser's Gamepad API report it.
constexpr Direction kAxisDirections[2][2] = {
    {Direction::kLeft, Direction::kRight},
    {Direction::kUp, Direction::kDown},
};

}  // namespace

const std::string& CursorKey(Direction direction) {
    switch (direction) {
        case Direction::kUp: return pc98::kKeyUp;
        case Direction::kDown: return pc98::kKeyDown;
        case Direction::kLeft: return pc98::kKeyLeft;
        case Direction::kRight: return pc98::kKeyRight;
    }
    return pc98::kKeyUp;
}

std::uint8_t HeldKeys::Down() const {
    std::uint8_t down = 0;
    for (const auto& [holder, hold] : holds_) down |= hold.buttons | hold.stick;
    return down;
}

bool HeldKeys::AnyDown() const { return Down() != 0; }

void HeldKeys::Update(std::uint8_t before, double now) {
    const std::uint8_t after = Down();
    // Keys newly down come in the order of the directions: two that go down
    // in one event (a stick pushed straight to a corner) have no order.
    for (Direction direction : {Direction::kUp, Direction::kDown, Direction::kLeft, Direction::kRight}) {
        if ((after & Bit(direction)) == 0 || (before & Bit(direction)) != 0) continue;
        pending_.push_back(direction);
        repeating_ = true;
        repeat_ = direction;
        due_ = now + kRepeatDelay;
    }
    if (repeating_ && (after & Bit(repeat_)) == 0) {
        repeating_ = false;
        due_ = kNever;
    }
    // A holder that holds nothing is forgotten, so that fingers come and go
    // without the table growing.
    for (auto it = holds_.begin(); it != holds_.end();) {
        const Hold& hold = it->second;
        if (hold.buttons == 0 && hold.stick == 0 && hold.axis[0] == 0 && hold.axis[1] == 0)
            it = holds_.erase(it);
        else
            ++it;
    }
}

void HeldKeys::Button(Holder holder, Direction direction, bool down, double now) {
    const std::uint8_t before = Down();
    Hold& hold = holds_[holder];
    if (down)
        hold.buttons |= Bit(direction);
    else
        hold.buttons &= static_cast<std::uint8_t>(~Bit(direction));
    Update(before, now);
}

void HeldKeys::Stick(Holder holder, StickAxis axis, double value, double now) {
    const std::uint8_t before = Down();
    Hold& hold = holds_[holder];
    const int index = static_cast<int>(axis);
    int& side = hold.axis[index];
    if (std::isnan(value)) value = 0;
    // Past the press point on either side counts at once; back from it, the
    // stick lets go only under the release point.
    if (value >= kStickPress)
        side = 1;
    else if (value <= -kStickPress)
        side = -1;
    else if (std::fabs(value) < kStickRelease || (side == 1 && value < 0) || (side == -1 && value > 0))
        side = 0;
    // The other axis keeps its own direction.
    hold.stick &=
        static_cast<std::uint8_t>(~(Bit(kAxisDirections[index][0]) | Bit(kAxisDirections[index][1])));
    if (side != 0) hold.stick |= Bit(kAxisDirections[index][side > 0 ? 1 : 0]);
    Update(before, now);
}

void HeldKeys::Forget(Holder holder) {
    const std::uint8_t before = Down();
    holds_.erase(holder);
    Update(before, 0);
}

std::vector<Direction> HeldKeys::Take(double now) {
    std::vector<Direction> keys;
    keys.swap(pending_);
    if (repeating_ && now >= due_) {
        keys.push_back(repeat_);
        // The next repeat keeps the cadence, unless the host was held up for
        // longer than one: then it counts from now.
        due_ += kRepeatInterval;
        if (due_ <= now) due_ = now + kRepeatInterval;
    }
    return keys;
}

double HeldKeys::NextDue() const { return pending_.empty() ? due_ : -kNever; }

}  // namespace bax
