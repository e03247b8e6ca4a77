// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/web/browser_keys.h"

#include <array>

namespace bax {
namespace {

struct Name {
    std::string_view name;
    Key key;
};

Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

// Where the key is, by KeyboardEvent.code.
Key Place(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return Offset(Key::kA, code[3] - 'A');
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9')
        return code[5] == '0' ? Key::k0 : Offset(Key::k1, code[5] - '1');
    if (code.size() == 7 && code.starts_with("Numpad") && code[6] >= '0' && code[6] <= '9')
        return Offset(Key::kPad0, code[6] - '0');
    // In the keyboard's rows, which the formatter would give one a line.
    // clang-format off
    static constexpr std::array<Name, 21> kPlaces = {{
        {"Space", Key::kSpace}, {"Minus", Key::kMinus}, {"Equal", Key::kEquals},
        {"BracketLeft", Key::kLeftBracket}, {"BracketRight", Key::kRightBracket},
        {"Backslash", Key::kBackslash}, {"Semicolon", Key::kSemicolon}, {"Quote", Key::kApostrophe},
        {"Backquote", Key::kGrave}, {"Comma", Key::kComma}, {"Period", Key::kPeriod},
        {"Slash", Key::kSlash},
        {"NumpadDecimal", Key::kPadPeriod}, {"NumpadAdd", Key::kPadPlus},
        {"NumpadSubtract", Key::kPadMinus}, {"NumpadMultiply", Key::kPadMultiply},
        {"NumpadDivide", Key::kPadDivide}, {"NumpadEqual", Key::kPadEquals},
        {"NumpadComma", Key::kPadComma}, {"NumpadEnter", Key::kPadEnter},
        {"Enter", Key::kReturn},
    }};
    // clang-format on
    for (const Name& place : kPlaces)
        if (place.name == code) return place.key;
    return Key::kNone;
}

// What the layout calls it, by KeyboardEvent.key (older browsers' names too).
Key Named(std::string_view key) {
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int number = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return Key::kNone;
            number = number * 10 + (c - '0');
        }
        return number >= 1 && number <= 12 ? Offset(Key::kF1, number - 1) : Key::kNone;
    }
    // In the keyboard's rows, which the formatter would give one a line.
    // clang-format off
    static constexpr std::array<Name, 20> kNames = {{
        {"ArrowUp", Key::kUp}, {"Up", Key::kUp}, {"ArrowDown", Key::kDown}, {"Down", Key::kDown},
        {"ArrowLeft", Key::kLeft}, {"Left", Key::kLeft}, {"ArrowRight", Key::kRight},
        {"Right", Key::kRight}, {"Enter", Key::kReturn}, {"Escape", Key::kEscape},
        {"Esc", Key::kEscape}, {"Backspace", Key::kBackspace}, {"Tab", Key::kTab},
        {"Delete", Key::kDelete}, {"Del", Key::kDelete}, {"Home", Key::kHome}, {"End", Key::kEnd},
        {"PageUp", Key::kPageUp}, {"PageDown", Key::kPageDown}, {"Insert", Key::kInsert},
    }};
    // clang-format on
    for (const Name& name : kNames)
        if (name.name == key) return name.key;
    return Key::kNone;
}

}  // namespace

KeyPress BrowserKeyPress(const BrowserKey& key) {
    KeyPress press;
    press.place = Place(key.code);
    press.named = Named(key.key);
    press.shift = key.shift;
    press.ctrl = key.ctrl;
    press.alt = key.alt;
    press.gui = key.meta;
    press.capsLock = key.capsLock;
    return press;
}

bool IsPageMovingKey(const BrowserKey& key) {
    // Arrows scroll (and with Alt go back a page), Space and the paging keys
    // scroll, Tab moves the focus, Backspace once went back.
    // The arrows' names on a line of their own.
    // clang-format off
    static constexpr std::array<std::string_view, 13> kMoving = {
        "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Up", "Down", "Left", "Right",
        "PageUp", "PageDown", "Home", "End", "Tab",
    };
    // clang-format on
    for (std::string_view moving : kMoving)
        if (key.key == moving) return true;
    return key.code == "Space" || key.key == " " || key.key == "Backspace";
}

}  // namespace bax
