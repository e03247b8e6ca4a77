// SPDX-License-Identifier: GPL-2.0-or-later
// What the machine's keyboard would have sent for a key pressed on the host,
// whichever host it is. A front end names the key in the terms below (SDL's
// scancodes and key codes, a browser's KeyboardEvent.code and .key each have
// a small adapter) and this one table says what the game reads.
#pragma once

#include <cstdint>
#include <string>

namespace bax {

// A key of the host's keyboard, by its place on a US keyboard or by the name
// the host's key map gives it.
// In the keyboard's rows, which the formatter would give one a line.
// clang-format off
enum class Key : std::uint8_t {
    kNone,
    // Letters, digits and punctuation of the main block.
    kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM,
    kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ,
    k1, k2, k3, k4, k5, k6, k7, k8, k9, k0,
    kSpace, kMinus, kEquals, kLeftBracket, kRightBracket, kBackslash,
    kSemicolon, kApostrophe, kGrave, kComma, kPeriod, kSlash,
    // The numeric keypad.
    kPad0, kPad1, kPad2, kPad3, kPad4, kPad5, kPad6, kPad7, kPad8, kPad9,
    kPadPeriod, kPadPlus, kPadMinus, kPadMultiply, kPadDivide, kPadEquals, kPadComma, kPadEnter,
    // The keys with names.
    kUp, kDown, kLeft, kRight,
    kReturn, kEscape, kBackspace, kTab, kDelete,
    kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
    kHome, kEnd, kPageUp, kPageDown, kInsert,
};
// clang-format on

// One press (or repeat) of a host key. Letters, digits, punctuation and the
// keypad are read by their place, as the machine's keyboard sent the place
// and not the legend, so every layout plays the same; the keys with names
// (the cursor keys, Return, Escape, the function keys...) by the host's key
// map, so a key the player has remapped to Escape is Escape here too.
struct KeyPress {
    Key place = Key::kNone;  // where the key is
    Key named = Key::kNone;  // what the key map calls it, for the keys with names
    bool shift = false;
    bool ctrl = false;
    bool alt = false;  // Alt, and AltGr too: the machine's GRPH
    bool gui = false;  // the Windows or Command key
    bool capsLock = false;
};

// The machine's key string: one byte for most keys, a zero byte and a code
// for the extended keys, and "" for a key the machine would not have seen.
std::string MachineKey(const KeyPress& press);

// The keys that belong to the host and never reach the game.
enum class HostKey : std::uint8_t {
    kNone,
    kFullScreen,  // Alt+Enter: full screen on and off
    kScreenshot,  // F12: the machine's screen saved as a picture
};
HostKey HostKeyOf(const KeyPress& press);

}  // namespace bax
