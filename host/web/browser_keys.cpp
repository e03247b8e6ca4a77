// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's keys as the PC-9801's keyboard would have sent them: the
// mapping of the desktop, read from the browser's `code` (the key's place)
// and `key` (the layout's name for it).
//
//   Keypad keys (code Numpad...)     their characters, whatever Num Lock says
//   Arrow keys (key Arrow...)        0,72  0,80  0,75  0,77; nothing with Ctrl or Alt
//   Enter, Escape, Backspace, Tab,   13, 27, 8, 9, 127
//   Delete
//   F1-F10, F11                      0,59 - 0,68, 0,133
//   Home, End, Page Up, Page Down,   0,71  0,79  0,73  0,81  0,82
//   Insert
//   Letters, digits, punctuation     by place, as a US keyboard prints them;
//                                    Ctrl + a letter its control byte
//   Alt, AltGr, Meta + anything      nothing

#include "host/web/browser_keys.h"

#include <array>

namespace bax {
namespace {

std::string Extended(int code) { return std::string{'\0', static_cast<char>(code)}; }

// The keypad, by place: it has no Num Lock on the machine and never moves the cursor.
char KeypadCharacter(std::string_view code) {
    constexpr std::string_view kPrefix = "Numpad";
    if (!code.starts_with(kPrefix)) return 0;
    const std::string_view name = code.substr(kPrefix.size());
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return name[0];
    struct Named {
        std::string_view name;
        char character;
    };
    static constexpr std::array<Named, 8> kOthers = {{
        {"Decimal", '.'}, {"Add", '+'}, {"Subtract", '-'}, {"Multiply", '*'},
        {"Divide", '/'}, {"Equal", '='}, {"Comma", ','}, {"Enter", '\r'},
    }};
    for (const Named& other : kOthers)
        if (other.name == name) return other.character;
    return 0;
}

// The keys that have a name rather than a character, by the layout's name
// (older browsers' names too). Cursor keys are marked, as Ctrl and Alt
// silence them like the rest.
struct NamedKey {
    std::string code;
    bool cursor = false;
};

NamedKey Named(std::string_view key) {
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        int number = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return {};
            number = number * 10 + (c - '0');
        }
        if (number >= 1 && number <= 10) return {Extended(59 + number - 1)};
        if (number == 11) return {Extended(133)};
        return {};
    }
    struct Entry {
        std::string_view name;
        int code;  // negative: a single byte
        bool cursor;
    };
    static constexpr std::array<Entry, 19> kNames = {{
        {"ArrowUp", 72, true}, {"Up", 72, true},
        {"ArrowDown", 80, true}, {"Down", 80, true},
        {"ArrowLeft", 75, true}, {"Left", 75, true},
        {"ArrowRight", 77, true}, {"Right", 77, true},
        {"Enter", -'\r', false}, {"Escape", -0x1b, false}, {"Esc", -0x1b, false},
        {"Backspace", -0x08, false}, {"Tab", -'\t', false},
        {"Delete", -0x7f, false}, {"Del", -0x7f, false},
        {"Home", 71, false}, {"End", 79, false},
        {"PageUp", 73, false}, {"PageDown", 81, false},
    }};
    if (key == "Insert") return {Extended(82)};
    for (const Entry& entry : kNames) {
        if (entry.name != key) continue;
        if (entry.code < 0) return {std::string(1, static_cast<char>(-entry.code)), entry.cursor};
        return {Extended(entry.code), entry.cursor};
    }
    return {};
}

// The printable keys of a US keyboard by place: plain and shifted.
struct Printable {
    char plain = 0;
    char shifted = 0;
};

Printable PrintableAt(std::string_view code) {
    if (code.size() == 4 && code.starts_with("Key") && code[3] >= 'A' && code[3] <= 'Z')
        return {static_cast<char>(code[3] - 'A' + 'a'), code[3]};
    if (code.size() == 6 && code.starts_with("Digit") && code[5] >= '0' && code[5] <= '9') {
        static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
        return {code[5], kShiftedDigits[static_cast<std::size_t>(code[5] - '0')]};
    }
    struct Entry {
        std::string_view code;
        Printable printable;
    };
    static constexpr std::array<Entry, 12> kPunctuation = {{
        {"Space", {' ', ' '}}, {"Minus", {'-', '_'}}, {"Equal", {'=', '+'}},
        {"BracketLeft", {'[', '{'}}, {"BracketRight", {']', '}'}}, {"Backslash", {'\\', '|'}},
        {"Semicolon", {';', ':'}}, {"Quote", {'\'', '"'}}, {"Backquote", {'`', '~'}},
        {"Comma", {',', '<'}}, {"Period", {'.', '>'}}, {"Slash", {'/', '?'}},
    }};
    for (const Entry& entry : kPunctuation)
        if (entry.code == code) return entry.printable;
    return {};
}

}  // namespace

std::string MachineKey(const BrowserKey& key) {
    // Combinations with the Windows or Command key belong to the desktop.
    if (key.meta) return {};

    if (const char c = KeypadCharacter(key.code)) {
        if (key.alt || key.ctrl) return {};
        return std::string(1, c);
    }

    if (NamedKey named = Named(key.key); !named.code.empty()) {
        if (key.alt || key.ctrl) return {};
        return named.code;
    }

    const Printable printable = PrintableAt(key.code);
    if (printable.plain == 0 || key.alt) return {};
    const bool letter = printable.plain >= 'a' && printable.plain <= 'z';
    if (key.ctrl) {
        if (!letter) return {};
        return std::string(1, static_cast<char>(printable.plain - 'a' + 1));
    }
    bool shifted = key.shift;
    if (letter && key.capsLock) shifted = !shifted;
    return std::string(1, shifted ? printable.shifted : printable.plain);
}

bool IsPageMovingKey(const BrowserKey& key) {
    // Arrows scroll (and with Alt go back a page), Space and the paging keys
    // scroll, Tab moves the focus, Backspace once went back.
    static constexpr std::array<std::string_view, 13> kMoving = {
        "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Up", "Down", "Left", "Right",
        "PageUp", "PageDown", "Home", "End", "Tab",
    };
    for (std::string_view moving : kMoving)
        if (key.key == moving) return true;
    return key.code == "Space" || key.key == " " || key.key == "Backspace";
}

}  // namespace bax
