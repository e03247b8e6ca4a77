// SPDX-License-Identifier: GPL-2.0-or-later
// The player's settings, taken from BAX_ environment variables: the command
// line is the game's own (it holds the combination), so the host has none.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bax {

struct Settings {
    int scale = 2;            // BAX_SCALE: window pixels per screen pixel, 1-8
    bool fullScreen = false;  // BAX_FULLSCREEN=1: start in full screen
    bool fast = false;        // BAX_FAST=1: do not slow down to the machine's speed
};

inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 8;

// Looks a variable up; null when it is not set.
using Lookup = std::function<const char*(const char*)>;

// The settings as the environment gives them. A value that cannot be used
// adds one line to `warnings` and leaves that setting at its default; an
// unset or empty variable is the default without a word.
Settings ReadSettings(const Lookup& lookup, std::vector<std::string>& warnings);

}  // namespace bax
