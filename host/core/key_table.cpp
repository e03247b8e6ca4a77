// SPDX-License-Identifier: GPL-2.0-or-later
// The host's keys as the PC-9801's keyboard would have sent them.
//
//   Host key                          Machine key
//   --------------------------------  ---------------------------------------
//   Up, Down, Left, Right             0,72  0,80  0,75  0,77 (Shift: the same)
//   Ctrl or Alt + cursor key          nothing (CTRL/GRPH + cursor sends none)
//   Keypad 0-9                        "0"-"9", whatever Num Lock says
//   Keypad . + - * / = ,              ".", "+", "-", "*", "/", "=", ","
//   Keypad Enter, Return              "\r" (13)
//   Escape, Backspace, Tab, Delete    27, 8, 9, 127
//   F1-F10                            0,59 - 0,68
//   F11                               0,133
//   Home, End                         0,71  0,79
//   Page Up, Page Down                0,73  0,81
//   Insert                            0,82
//   a-z                               "a"-"z"; Shift or Caps Lock: "A"-"Z"
//                                     (both together: small letters again)
//   digits, punctuation, space        the character of a US keyboard,
//                                     Shift giving !@#$%^&*() _+ {} | : " <> ? ~
//   Ctrl + a-z                        the control byte 1-26 (Ctrl+C is a key
//                                     like any other and ends nothing)
//   Ctrl + anything else              nothing
//   Alt + Enter                       nothing: the host's full-screen switch
//   Alt (GRPH) + anything else        nothing
//   F12 (the host's screenshot key),
//   Windows/Super + anything,
//   modifier keys alone, the rest     nothing

#include "host/core/key_table.h"

#include <array>
#include <string_view>

namespace bax {
namespace {

enum class Read : std::uint8_t {
    kByPlace,  // a character of the main block: plain and shifted
    kKeypad,   // a character of the keypad, by place
    kByName,   // a key with a name, by the key map
};

struct Entry {
    Key key;
    Read read;
    std::string_view plain;
    std::string_view shifted;
};

// A zero byte and a code: the machine's extended keys.
constexpr std::string_view kExtended[] = {
    {"\0\x48", 2}, {"\0\x50", 2}, {"\0\x4B", 2}, {"\0\x4D", 2},                 // up, down, left, right
    {"\0\x3B", 2}, {"\0\x3C", 2}, {"\0\x3D", 2}, {"\0\x3E", 2}, {"\0\x3F", 2},  // F1-F5
    {"\0\x40", 2}, {"\0\x41", 2}, {"\0\x42", 2}, {"\0\x43", 2}, {"\0\x44", 2},  // F6-F10
    {"\0\x85", 2},                                                              // F11
    {"\0\x47", 2}, {"\0\x4F", 2}, {"\0\x49", 2}, {"\0\x51", 2}, {"\0\x52", 2},  // Home ... Insert
};

// Two keys a line, which the formatter would give one a line.
// clang-format off
constexpr std::array<Entry, 97> kTable = {{
    {Key::kA, Read::kByPlace, "a", "A"}, {Key::kB, Read::kByPlace, "b", "B"},
    {Key::kC, Read::kByPlace, "c", "C"}, {Key::kD, Read::kByPlace, "d", "D"},
    {Key::kE, Read::kByPlace, "e", "E"}, {Key::kF, Read::kByPlace, "f", "F"},
    {Key::kG, Read::kByPlace, "g", "G"}, {Key::kH, Read::kByPlace, "h", "H"},
    {Key::kI, Read::kByPlace, "i", "I"}, {Key::kJ, Read::kByPlace, "j", "J"},
    {Key::kK, Read::kByPlace, "k", "K"}, {Key::kL, Read::kByPlace, "l", "L"},
    {Key::kM, Read::kByPlace, "m", "M"}, {Key::kN, Read::kByPlace, "n", "N"},
    {Key::kO, Read::kByPlace, "o", "O"}, {Key::kP, Read::kByPlace, "p", "P"},
    {Key::kQ, Read::kByPlace, "q", "Q"}, {Key::kR, Read::kByPlace, "r", "R"},
    {Key::kS, Read::kByPlace, "s", "S"}, {Key::kT, Read::kByPlace, "t", "T"},
    {Key::kU, Read::kByPlace, "u", "U"}, {Key::kV, Read::kByPlace, "v", "V"},
    {Key::kW, Read::kByPlace, "w", "W"}, {Key::kX, Read::kByPlace, "x", "X"},
    {Key::kY, Read::kByPlace, "y", "Y"}, {Key::kZ, Read::kByPlace, "z", "Z"},
    {Key::k1, Read::kByPlace, "1", "!"}, {Key::k2, Read::kByPlace, "2", "@"},
    {Key::k3, Read::kByPlace, "3", "#"}, {Key::k4, Read::kByPlace, "4", "$"},
    {Key::k5, Read::kByPlace, "5", "%"}, {Key::k6, Read::kByPlace, "6", "^"},
    {Key::k7, Read::kByPlace, "7", "&"}, {Key::k8, Read::kByPlace, "8", "*"},
    {Key::k9, Read::kByPlace, "9", "("}, {Key::k0, Read::kByPlace, "0", ")"},
    {Key::kSpace, Read::kByPlace, " ", " "},
    {Key::kMinus, Read::kByPlace, "-", "_"}, {Key::kEquals, Read::kByPlace, "=", "+"},
    {Key::kLeftBracket, Read::kByPlace, "[", "{"}, {Key::kRightBracket, Read::kByPlace, "]", "}"},
    {Key::kBackslash, Read::kByPlace, "\\", "|"}, {Key::kSemicolon, Read::kByPlace, ";", ":"},
    {Key::kApostrophe, Read::kByPlace, "'", "\""}, {Key::kGrave, Read::kByPlace, "`", "~"},
    {Key::kComma, Read::kByPlace, ",", "<"}, {Key::kPeriod, Read::kByPlace, ".", ">"},
    {Key::kSlash, Read::kByPlace, "/", "?"},

    {Key::kPad0, Read::kKeypad, "0", ""}, {Key::kPad1, Read::kKeypad, "1", ""},
    {Key::kPad2, Read::kKeypad, "2", ""}, {Key::kPad3, Read::kKeypad, "3", ""},
    {Key::kPad4, Read::kKeypad, "4", ""}, {Key::kPad5, Read::kKeypad, "5", ""},
    {Key::kPad6, Read::kKeypad, "6", ""}, {Key::kPad7, Read::kKeypad, "7", ""},
    {Key::kPad8, Read::kKeypad, "8", ""}, {Key::kPad9, Read::kKeypad, "9", ""},
    {Key::kPadPeriod, Read::kKeypad, ".", ""}, {Key::kPadPlus, Read::kKeypad, "+", ""},
    {Key::kPadMinus, Read::kKeypad, "-", ""}, {Key::kPadMultiply, Read::kKeypad, "*", ""},
    {Key::kPadDivide, Read::kKeypad, "/", ""}, {Key::kPadEquals, Read::kKeypad, "=", ""},
    {Key::kPadComma, Read::kKeypad, ",", ""}, {Key::kPadEnter, Read::kKeypad, "\r", ""},

    {Key::kUp, Read::kByName, kExtended[0], ""}, {Key::kDown, Read::kByName, kExtended[1], ""},
    {Key::kLeft, Read::kByName, kExtended[2], ""}, {Key::kRight, Read::kByName, kExtended[3], ""},
    {Key::kReturn, Read::kByName, "\r", ""}, {Key::kEscape, Read::kByName, "\x1b", ""},
    {Key::kBackspace, Read::kByName, "\x08", ""}, {Key::kTab, Read::kByName, "\t", ""},
    {Key::kDelete, Read::kByName, "\x7f", ""},
    {Key::kF1, Read::kByName, kExtended[4], ""}, {Key::kF2, Read::kByName, kExtended[5], ""},
    {Key::kF3, Read::kByName, kExtended[6], ""}, {Key::kF4, Read::kByName, kExtended[7], ""},
    {Key::kF5, Read::kByName, kExtended[8], ""}, {Key::kF6, Read::kByName, kExtended[9], ""},
    {Key::kF7, Read::kByName, kExtended[10], ""}, {Key::kF8, Read::kByName, kExtended[11], ""},
    {Key::kF9, Read::kByName, kExtended[12], ""}, {Key::kF10, Read::kByName, kExtended[13], ""},
    {Key::kF11, Read::kByName, kExtended[14], ""},
    {Key::kHome, Read::kByName, kExtended[15], ""}, {Key::kEnd, Read::kByName, kExtended[16], ""},
    {Key::kPageUp, Read::kByName, kExtended[17], ""}, {Key::kPageDown, Read::kByName, kExtended[18], ""},
    {Key::kInsert, Read::kByName, kExtended[19], ""},
}};
// clang-format on

const Entry* Find(Key key) {
    if (key == Key::kNone) return nullptr;
    for (const Entry& entry : kTable)
        if (entry.key == key) return &entry;
    return nullptr;
}

bool IsLetter(Key key) { return key >= Key::kA && key <= Key::kZ; }

}  // namespace

std::string MachineKey(const KeyPress& press) {
    // Combinations with the Windows or Command key belong to the desktop.
    if (press.gui) return {};

    // The keypad, by place: it has no Num Lock on the machine and never moves the cursor.
    const Entry* place = Find(press.place);
    if (place != nullptr && place->read == Read::kKeypad) {
        if (press.alt || press.ctrl) return {};
        return std::string(place->plain);
    }

    if (const Entry* named = Find(press.named); named != nullptr && named->read == Read::kByName) {
        if (press.alt || press.ctrl) return {};
        return std::string(named->plain);
    }

    if (place == nullptr || place->read != Read::kByPlace || press.alt) return {};
    const bool letter = IsLetter(press.place);
    if (press.ctrl) {
        if (!letter) return {};
        return std::string(1, static_cast<char>(place->plain[0] - 'a' + 1));
    }
    bool shifted = press.shift;
    if (letter && press.capsLock) shifted = !shifted;
    return std::string(shifted ? place->shifted : place->plain);
}

HostKey HostKeyOf(const KeyPress& press) {
    const auto enter = [](Key key) { return key == Key::kReturn || key == Key::kPadEnter; };
    if (press.alt && (enter(press.named) || enter(press.place))) return HostKey::kFullScreen;
    if (press.named == Key::kF12) return HostKey::kScreenshot;
    return HostKey::kNone;
}

}  // namespace bax
