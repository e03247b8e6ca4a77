// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/retro_keys.h"

#include <libretro.h>

#include <utility>

namespace bax {
namespace {

// In the keyboard's rows, which the formatter would give one a line.
// clang-format off
constexpr std::pair<unsigned, Key> kKeys[] = {
    {RETROK_a, Key::kA}, {RETROK_b, Key::kB}, {RETROK_c, Key::kC}, {RETROK_d, Key::kD},
    {RETROK_e, Key::kE}, {RETROK_f, Key::kF}, {RETROK_g, Key::kG}, {RETROK_h, Key::kH},
    {RETROK_i, Key::kI}, {RETROK_j, Key::kJ}, {RETROK_k, Key::kK}, {RETROK_l, Key::kL},
    {RETROK_m, Key::kM}, {RETROK_n, Key::kN}, {RETROK_o, Key::kO}, {RETROK_p, Key::kP},
    {RETROK_q, Key::kQ}, {RETROK_r, Key::kR}, {RETROK_s, Key::kS}, {RETROK_t, Key::kT},
    {RETROK_u, Key::kU}, {RETROK_v, Key::kV}, {RETROK_w, Key::kW}, {RETROK_x, Key::kX},
    {RETROK_y, Key::kY}, {RETROK_z, Key::kZ},
    {RETROK_1, Key::k1}, {RETROK_2, Key::k2}, {RETROK_3, Key::k3}, {RETROK_4, Key::k4},
    {RETROK_5, Key::k5}, {RETROK_6, Key::k6}, {RETROK_7, Key::k7}, {RETROK_8, Key::k8},
    {RETROK_9, Key::k9}, {RETROK_0, Key::k0},
    {RETROK_SPACE, Key::kSpace}, {RETROK_MINUS, Key::kMinus}, {RETROK_EQUALS, Key::kEquals},
    {RETROK_LEFTBRACKET, Key::kLeftBracket}, {RETROK_RIGHTBRACKET, Key::kRightBracket},
    {RETROK_BACKSLASH, Key::kBackslash}, {RETROK_SEMICOLON, Key::kSemicolon},
    {RETROK_QUOTE, Key::kApostrophe}, {RETROK_BACKQUOTE, Key::kGrave}, {RETROK_COMMA, Key::kComma},
    {RETROK_PERIOD, Key::kPeriod}, {RETROK_SLASH, Key::kSlash},
    {RETROK_KP0, Key::kPad0}, {RETROK_KP1, Key::kPad1}, {RETROK_KP2, Key::kPad2}, {RETROK_KP3, Key::kPad3},
    {RETROK_KP4, Key::kPad4}, {RETROK_KP5, Key::kPad5}, {RETROK_KP6, Key::kPad6}, {RETROK_KP7, Key::kPad7},
    {RETROK_KP8, Key::kPad8}, {RETROK_KP9, Key::kPad9}, {RETROK_KP_PERIOD, Key::kPadPeriod},
    {RETROK_KP_PLUS, Key::kPadPlus}, {RETROK_KP_MINUS, Key::kPadMinus},
    {RETROK_KP_MULTIPLY, Key::kPadMultiply}, {RETROK_KP_DIVIDE, Key::kPadDivide},
    {RETROK_KP_EQUALS, Key::kPadEquals}, {RETROK_KP_ENTER, Key::kPadEnter},
    {RETROK_UP, Key::kUp}, {RETROK_DOWN, Key::kDown}, {RETROK_LEFT, Key::kLeft}, {RETROK_RIGHT, Key::kRight},
    {RETROK_RETURN, Key::kReturn}, {RETROK_ESCAPE, Key::kEscape}, {RETROK_BACKSPACE, Key::kBackspace},
    {RETROK_TAB, Key::kTab}, {RETROK_DELETE, Key::kDelete},
    {RETROK_F1, Key::kF1}, {RETROK_F2, Key::kF2}, {RETROK_F3, Key::kF3}, {RETROK_F4, Key::kF4},
    {RETROK_F5, Key::kF5}, {RETROK_F6, Key::kF6}, {RETROK_F7, Key::kF7}, {RETROK_F8, Key::kF8},
    {RETROK_F9, Key::kF9}, {RETROK_F10, Key::kF10}, {RETROK_F11, Key::kF11}, {RETROK_F12, Key::kF12},
    {RETROK_HOME, Key::kHome}, {RETROK_END, Key::kEnd}, {RETROK_PAGEUP, Key::kPageUp},
    {RETROK_PAGEDOWN, Key::kPageDown}, {RETROK_INSERT, Key::kInsert},
};
// clang-format on

}  // namespace

// The whole table is walked for each key. A code with no row leaves place and named as KeyPress
// sets them by default, yet the modifiers are still filled in, so the caller gets a press back
// either way and is not told that the lookup failed.
KeyPress RetroKeyPress(unsigned keycode, std::uint16_t modifiers) {
    KeyPress press;
    for (const auto& [code, key] : kKeys) {
        // The walk goes on after a match. That is harmless while each code has one row; with two
        // rows for a code, the later would win.
        if (code == keycode) press.place = press.named = key;
    }
    // Each modifier is a bit of its own, so they are tested apart and can hold together. Num Lock
    // and Scroll Lock may be set in the mask too, but no field takes them here.
    press.shift = (modifiers & RETROKMOD_SHIFT) != 0;
    press.ctrl = (modifiers & RETROKMOD_CTRL) != 0;
    press.alt = (modifiers & RETROKMOD_ALT) != 0;
    press.gui = (modifiers & RETROKMOD_META) != 0;
    press.capsLock = (modifiers & RETROKMOD_CAPSLOCK) != 0;
    return press;
}

// LibretroRun::HandKey asks this first and sends a direction on as a held button, so the arrows do
// not reach RetroKeyPress from there. The keypad's digits give none and go on as ordinary keys.
std::optional<Direction> RetroCursor(unsigned keycode) {
    switch (keycode) {
        case RETROK_UP: return Direction::kUp;
        case RETROK_DOWN: return Direction::kDown;
        case RETROK_LEFT: return Direction::kLeft;
        case RETROK_RIGHT: return Direction::kRight;
        default: return std::nullopt;
    }
}

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be private to this file, and others using it would not link.
const std::uint16_t kRetroModifiers = RETROKMOD_SHIFT | RETROKMOD_CTRL | RETROKMOD_ALT | RETROKMOD_META |
                                      RETROKMOD_NUMLOCK | RETROKMOD_CAPSLOCK | RETROKMOD_SCROLLOCK;

// Only the upper bound is tested: a code below RETROK_LAST passes even if kKeys has no row for it.
std::optional<RetroKeyEvent> RetroKey(bool down, unsigned keycode, std::uint16_t modifiers) {
    if (keycode >= RETROK_LAST) return std::nullopt;
    // The & works in int, and braces refuse a narrowing conversion, hence the cast.
    return RetroKeyEvent{down, keycode, static_cast<std::uint16_t>(modifiers & kRetroModifiers)};
}

}  // namespace bax
