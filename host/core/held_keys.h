// SPDX-License-Identifier: GPL-2.0-or-later
// The cursor keys of the controls the machine never had: a controller's
// d-pad and left stick, the web page's on-screen keys. Each gives exactly
// the machine's four cursor keys, one per press and one per repeat, as a
// key held on the machine's keyboard repeats.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace bax {

enum class Direction : std::uint8_t { kUp, kDown, kLeft, kRight };

// The machine's key for a direction: the zero byte and 72, 80, 75 or 77.
const std::string& CursorKey(Direction direction);

// A held key repeats as the keyboard's typematic does: first after half a
// second, then thirty times a second.
inline constexpr double kRepeatDelay = 0.5;
inline constexpr double kRepeatInterval = 1.0 / 30.0;

// A stick counts as pushed past half way, and as let go only once back
// under three eighths, so that a stick resting near half way never chatters.
inline constexpr double kStickPress = 0.5;
inline constexpr double kStickRelease = 0.375;

enum class StickAxis : std::uint8_t { kX, kY };

// What holds the keys: anything that presses directions and lets them go
// (a controller, a finger), each known by a number of its own. A direction
// is down while anything holds it, and its key comes once, when the first
// holder presses it. As on a keyboard, the key pressed last is the one that
// repeats; letting it go stops the repeat, even with other keys still down.
class HeldKeys {
public:
    using Holder = std::uint64_t;

    // A button of `holder` for `direction` went down or up at `now` (s).
    void Button(Holder holder, Direction direction, bool down, double now);
    // An axis of `holder`'s stick stands at `value`, -1 (left, up) to 1.
    void Stick(Holder holder, StickAxis axis, double value, double now);
    // The holder has gone (a controller unplugged, a touch cancelled): all
    // it held is let go.
    void Forget(Holder holder);

    // The keys that are due by `now`, in order: those of fresh presses, then
    // at most one repeat, so that a host held up never gets a burst.
    std::vector<Direction> Take(double now);
    // When the next repeat falls due: infinity when nothing repeats, minus
    // infinity when keys wait to be taken.
    double NextDue() const;
    // An observer, for the tests: whether anything holds a direction (the
    // keys alone cannot tell, as a key let go ends the repeat of every other).
    bool AnyDown() const;

    // Every member, handed to `visit` in turn, for a host that saves the
    // keys with the run (run_state.cpp).
    template <typename Visit>
    void Members(Visit&& visit) {
        visit(holds_, pending_, repeating_, repeat_, due_);
    }
    template <typename Visit>
    void Members(Visit&& visit) const {
        visit(holds_, pending_, repeating_, repeat_, due_);
    }

private:
    struct Hold {
        std::uint8_t buttons = 0;  // a bit per direction
        std::uint8_t stick = 0;
        int axis[2] = {0, 0};  // -1, 0 or 1, past the press point
    };
    std::uint8_t Down() const;
    void Update(std::uint8_t before, double now);

    std::map<Holder, Hold> holds_;
    std::vector<Direction> pending_;
    bool repeating_ = false;
    Direction repeat_ = Direction::kUp;
    double due_ = std::numeric_limits<double>::infinity();
};

}  // namespace bax
