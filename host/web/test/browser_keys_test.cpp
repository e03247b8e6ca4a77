// SPDX-License-Identifier: GPL-2.0-or-later
// A browser's key events in the host core's terms: the same physical key,
// pressed the same way, is the same press as SDL's on the desktop, so the
// game gets what the desktop gives it; and older browsers' names.

#include "host/desktop/sdl_keys.h"
#include "host/web/browser_keys.h"
#include "pc98/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// One key of a US keyboard as SDL and as a browser name it.
struct Place {
    // Only for the failure message, so rows may share it, as all the letters do.
    const char* what;
    // The scancode and the browser's code both say where the key is, while sym and the browser's
    // key say what the layout calls it. Each row has to keep the two pairs in step.
    SDL_Scancode scancode;
    SDL_Keycode sym;
    const char* code;
    const char* key;
    const char* shiftedKey;  // the browser's name with Shift held
};

std::vector<Place> Places() {
    // The rows cover the ways in which place and name can disagree. Keypad 8 with Num Lock off has
    // the place Numpad8 but the name ArrowUp; the AZERTY row has the place KeyQ but the name "a",
    // which Named does not know, so the place remains; Caps Lock remapped to Escape has no place
    // in the browser's table and is found by its name.
    std::vector<Place> places = {
        {"up", SDL_SCANCODE_UP, SDLK_UP, "ArrowUp", "ArrowUp", "ArrowUp"},
        {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, "ArrowDown", "ArrowDown", "ArrowDown"},
        {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, "ArrowLeft", "ArrowLeft", "ArrowLeft"},
        {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, "ArrowRight", "ArrowRight", "ArrowRight"},
        {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, "Enter", "Enter", "Enter"},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, "Escape", "Escape", "Escape"},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, "Backspace", "Backspace", "Backspace"},
        {"tab", SDL_SCANCODE_TAB, SDLK_TAB, "Tab", "Tab", "Tab"},
        {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, "Delete", "Delete", "Delete"},
        {"home", SDL_SCANCODE_HOME, SDLK_HOME, "Home", "Home", "Home"},
        {"end", SDL_SCANCODE_END, SDLK_END, "End", "End", "End"},
        {"page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, "PageUp", "PageUp", "PageUp"},
        {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, "PageDown", "PageDown", "PageDown"},
        {"insert", SDL_SCANCODE_INSERT, SDLK_INSERT, "Insert", "Insert", "Insert"},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, "F11", "F11", "F11"},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, "F12", "F12", "F12"},
        {"F13", SDL_SCANCODE_F13, SDLK_F13, "F13", "F13", "F13"},
        {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, "Space", " ", " "},
        {"minus", SDL_SCANCODE_MINUS, SDLK_MINUS, "Minus", "-", "_"},
        {"equals", SDL_SCANCODE_EQUALS, SDLK_EQUALS, "Equal", "=", "+"},
        {"[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, "BracketLeft", "[", "{"},
        {"]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, "BracketRight", "]", "}"},
        {"backslash", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, "Backslash", "\\", "|"},
        {";", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, "Semicolon", ";", ":"},
        {"'", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, "Quote", "'", "\""},
        {"`", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, "Backquote", "`", "~"},
        {",", SDL_SCANCODE_COMMA, SDLK_COMMA, "Comma", ",", "<"},
        {".", SDL_SCANCODE_PERIOD, SDLK_PERIOD, "Period", ".", ">"},
        {"/", SDL_SCANCODE_SLASH, SDLK_SLASH, "Slash", "/", "?"},
        {"keypad .", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, "NumpadDecimal", ".", "."},
        {"keypad +", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, "NumpadAdd", "+", "+"},
        {"keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "NumpadSubtract", "-", "-"},
        {"keypad *", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, "NumpadMultiply", "*", "*"},
        {"keypad /", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, "NumpadDivide", "/", "/"},
        {"keypad =", SDL_SCANCODE_KP_EQUALS, SDLK_KP_EQUALS, "NumpadEqual", "=", "="},
        {"keypad ,", SDL_SCANCODE_KP_COMMA, SDLK_KP_COMMA, "NumpadComma", ",", ","},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, "NumpadEnter", "Enter", "Enter"},
        // Num Lock off: the browser, like SDL, names the keypad's keys for the cursor.
        {"keypad 8 as up", SDL_SCANCODE_KP_8, SDLK_UP, "Numpad8", "ArrowUp", "ArrowUp"},
        {"keypad 2 as down", SDL_SCANCODE_KP_2, SDLK_DOWN, "Numpad2", "ArrowDown", "ArrowDown"},
        {"keypad 4 as left", SDL_SCANCODE_KP_4, SDLK_LEFT, "Numpad4", "ArrowLeft", "ArrowLeft"},
        {"keypad 6 as right", SDL_SCANCODE_KP_6, SDLK_RIGHT, "Numpad6", "ArrowRight", "ArrowRight"},
        {"keypad 7 as home", SDL_SCANCODE_KP_7, SDLK_HOME, "Numpad7", "Home", "Home"},
        {"keypad 0 as insert", SDL_SCANCODE_KP_0, SDLK_INSERT, "Numpad0", "Insert", "Insert"},
        {"keypad . as delete", SDL_SCANCODE_KP_PERIOD, SDLK_DELETE, "NumpadDecimal", "Delete", "Delete"},
        {"keypad 5 as clear", SDL_SCANCODE_KP_5, SDLK_KP_5, "Numpad5", "Clear", "Clear"},
        // Keys that are no key of the machine's.
        {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, "ShiftLeft", "Shift", "Shift"},
        {"right ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, "ControlRight", "Control", "Control"},
        {"left alt", SDL_SCANCODE_LALT, SDLK_LALT, "AltLeft", "Alt", "Alt"},
        {"left super", SDL_SCANCODE_LGUI, SDLK_LGUI, "MetaLeft", "Meta", "Meta"},
        {"caps lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, "CapsLock", "CapsLock", "CapsLock"},
        {"num lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, "NumLock", "NumLock", "NumLock"},
        {"print screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, "PrintScreen", "PrintScreen",
         "PrintScreen"},
        {"pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, "Pause", "Pause", "Pause"},
        {"menu", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, "ContextMenu", "ContextMenu", "ContextMenu"},
        {"102nd key", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, "IntlBackslash", "<", ">"},
        // Other layouts: the place counts, and a key remapped by name is that key.
        {"azerty a-key", SDL_SCANCODE_Q, 'a', "KeyQ", "a", "A"},
        {"azerty digit row", SDL_SCANCODE_1, '&', "Digit1", "&", "1"},
        {"cyrillic layout", SDL_SCANCODE_F, 0x444, "KeyF", "\xd0\xb0", "\xd0\x90"},
        {"caps lock as escape", SDL_SCANCODE_CAPSLOCK, SDLK_ESCAPE, "CapsLock", "Escape", "Escape"},
    };
    // Names made here live as long as the test does.
    static std::deque<std::string> names;
    // The rows hold bare pointers, so the strings behind them must not move. A deque leaves its
    // elements where they are when it grows at the end; a vector would move them, and short
    // strings keep their characters inside the object.
    auto keep = [](std::string name) { return names.emplace_back(std::move(name)).c_str(); };
    // SDL numbers the letter scancodes in alphabetical order, so one offset serves all the
    // columns: i = 25 gives SDL_SCANCODE_Z, 'z', "KeyZ", "z" and "Z".
    for (int i = 0; i < 26; ++i) {
        const std::string letter(1, static_cast<char>('a' + i));
        const std::string capital(1, static_cast<char>('A' + i));
        places.push_back({"letter", static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), 'a' + i,
                          keep("Key" + capital), keep(letter), keep(capital)});
    }
    // Indexed by the digit itself, on a US keyboard: 0 gives ")", 1 gives "!" and 9 gives "(".
    const std::string shiftedDigits = ")!@#$%^&*(";
    for (int d = 0; d <= 9; ++d) {
        const std::string digit(1, static_cast<char>('0' + d));
        // SDL's scancodes follow the keyboard's row, 1 to 9 and then 0, so 0 cannot be reached by
        // counting down from 1. For d = 5 the sum is SDL_SCANCODE_1 + 4, which is SDL_SCANCODE_5.
        const auto row = d == 0 ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + d - 1);
        places.push_back({"digit", row, '0' + d, keep("Digit" + digit), keep(digit),
                          keep(shiftedDigits.substr(static_cast<std::size_t>(d), 1))});
        // The keypad's scancodes also run from 1 to 9 with 0 last. These rows are the keypad with
        // Num Lock on, where the name is the digit; the table above has it with Num Lock off.
        const auto pad = d == 0 ? SDL_SCANCODE_KP_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + d - 1);
        places.push_back({"keypad digit", pad, SDL_SCANCODE_TO_KEYCODE(pad), keep("Numpad" + digit),
                          keep(digit), keep(digit)});
    }
    // F1 to F10 only, since F11, F12 and F13 stand in the table above. F13 is there as the first
    // number past the twelve function keys that the browser side accepts.
    for (int f = 0; f < 10; ++f) {
        const char* name = keep("F" + std::to_string(f + 1));
        places.push_back(
            {"function key", static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + f), SDLK_F1 + f, name, name, name});
    }
    return places;
}

// The ways of holding the modifiers, on both sides.
struct Hold {
    const char* what;
    // SDL's modifier mask tells left from right, while the browser's flags beside it have no side.
    // The holds therefore mix KMOD_L and KMOD_R bits, and each must come out as the same flag.
    Uint16 sdl;
    bool shift, ctrl, alt, meta, capsLock;
};

constexpr Hold kHolds[] = {
    {"plain", KMOD_NONE, false, false, false, false, false},
    {"shift", KMOD_LSHIFT, true, false, false, false, false},
    {"ctrl", KMOD_LCTRL, false, true, false, false, false},
    {"alt", KMOD_LALT, false, false, true, false, false},
    {"altgr", KMOD_RALT, false, false, true, false, false},
    {"meta", KMOD_LGUI, false, false, false, true, false},
    {"caps lock", KMOD_CAPS, false, false, false, false, true},
    {"caps lock and shift", KMOD_CAPS | KMOD_RSHIFT, true, false, false, false, true},
    {"ctrl and shift", KMOD_RCTRL | KMOD_LSHIFT, true, true, false, false, false},
    {"ctrl and caps lock", KMOD_LCTRL | KMOD_CAPS, false, true, false, false, true},
    {"ctrl and alt", KMOD_LCTRL | KMOD_LALT, false, true, true, false, false},
    {"alt and shift", KMOD_LALT | KMOD_LSHIFT, true, false, true, false, false},
};

// Makes a key's bytes readable in a failure message. The quotes let an empty result show as "",
// and reading the bytes as unsigned char keeps those from 0x80 up from turning into negative
// numbers.
std::string Printed(const std::string& key) {
    std::string shown;
    for (unsigned char c : key)
        shown += c < 0x20 || c > 0x7e ? "\\x" + std::to_string(c) : std::string(1, static_cast<char>(c));
    return "\"" + shown + "\"";
}

// Crosses every place with every hold and takes the desktop's answer as the expected one. No bytes
// are spelled out here, so a change that alters both sides alike still passes; the next test has
// fixed results for some keys.
TEST(BrowserKeys, EveryKeyAsTheDesktopHasIt) {
    for (const Place& place : Places()) {
        for (const Hold& hold : kHolds) {
            SDL_Keysym sdl{};
            sdl.scancode = place.scancode;
            sdl.sym = place.sym;
            sdl.mod = hold.sdl;
            bax::BrowserKey browser;
            browser.code = place.code;
            // Caps Lock alone does not change the name given here, so the letter A stays "a" under
            // it. The result does not depend on that: single characters are not among the names
            // that Named knows, and letters are found by their code.
            browser.key = hold.shift ? place.shiftedKey : place.key;
            browser.shift = hold.shift;
            browser.ctrl = hold.ctrl;
            browser.alt = hold.alt;
            browser.meta = hold.meta;
            browser.capsLock = hold.capsLock;
            const std::string desktop = bax::MachineKey(bax::SdlKeyPress(sdl));
            EXPECT_EQ(Printed(bax::MachineKey(bax::BrowserKeyPress(browser))), Printed(desktop))
                << place.what << " (" << place.code << ", " << hold.what << ")";
            // Compared as well as the machine's bytes, because two presses that both bring the
            // machine nothing would look equal above even if they meant different things to the
            // host.
            EXPECT_EQ(bax::HostKeyOf(bax::BrowserKeyPress(browser)), bax::HostKeyOf(bax::SdlKeyPress(sdl)))
                << place.what << " (" << place.code << ", " << hold.what << ")";
        }
    }
}

// Fixed expectations, with no modifier held. The arrow, Escape and Delete rows have codes that
// Place does not list, so only the older name can give their result. The others must fall through
// both lookups: "Numpad10" is one character too long for a keypad digit, and "F0" is a function
// key's name with a number below 1.
TEST(BrowserKeys, OlderBrowsersNamesAndUnknownKeys) {
    struct Case {
        const char* code;
        const char* key;
        // Empty where the press must bring the machine nothing.
        std::string expected;
    };
    const Case cases[] = {
        {"ArrowUp", "Up", pc98::kKeyUp},
        {"ArrowDown", "Down", pc98::kKeyDown},
        {"ArrowLeft", "Left", pc98::kKeyLeft},
        {"ArrowRight", "Right", pc98::kKeyRight},
        {"Escape", "Esc", "\x1b"},
        {"Delete", "Del", "\x7f"},
        {"", "Unidentified", ""},
        {"", "", ""},
        {"Numpad", "", ""},
        {"Numpad10", "", ""},
        {"KeyAA", "a", ""},
        {"F1", "F0", ""},
        {"F1", "F1x", ""},
        {"NumpadA", "", ""},
        {"Numpad:", "", ""},
        // Codes and names that only look like a key's: the characters either side of the range.
        {"Key1", "", ""},
        {"Key[", "", ""},
        {"Digit/", "", ""},
        {"Digit:", "", ""},
        {"F1", "F:", ""},
    };
    for (const Case& c : cases) {
        bax::BrowserKey key;
        key.code = c.code;
        key.key = c.key;
        EXPECT_EQ(Printed(bax::MachineKey(bax::BrowserKeyPress(key))), Printed(c.expected))
            << c.code << " " << c.key;
    }
}

// The decision rests on the name, apart from Space, which its code alone can settle. Numpad8 is
// held back when it is named ArrowUp but not when it is named "8"; the code Space is enough with
// the name "Spacebar", and the name " " is enough without a code.
TEST(BrowserKeys, KeysThePageKeepsFromTheBrowser) {
    struct Case {
        const char* code;
        const char* key;
        bool moving;
    };
    const Case cases[] = {
        {"ArrowUp", "ArrowUp", true},
        {"ArrowLeft", "ArrowLeft", true},
        {"Numpad8", "ArrowUp", true},
        {"Space", " ", true},
        {"PageDown", "PageDown", true},
        {"Home", "Home", true},
        {"Tab", "Tab", true},
        {"Backspace", "Backspace", true},
        {"KeyA", "a", false},
        {"Enter", "Enter", false},
        {"F5", "F5", false},
        {"Numpad8", "8", false},
        {"ArrowDown", "ArrowDown", true},
        {"ArrowRight", "ArrowRight", true},
        {"ArrowUp", "Up", true},
        {"ArrowDown", "Down", true},
        {"ArrowLeft", "Left", true},
        {"ArrowRight", "Right", true},
        {"PageUp", "PageUp", true},
        {"End", "End", true},
        {"Space", "Spacebar", true},
        {"", "", false},
        {"", " ", true},  // a browser that gives no code
    };
    for (const Case& c : cases) {
        bax::BrowserKey key;
        key.code = c.code;
        key.key = c.key;
        EXPECT_EQ(bax::IsPageMovingKey(key), c.moving) << c.code << " " << c.key;
        // The same key again with modifiers, which must not change the answer: Alt with an arrow
        // key would otherwise reach the browser and go back a page.
        key.ctrl = key.alt = true;
        EXPECT_EQ(bax::IsPageMovingKey(key), c.moving) << c.code << " " << c.key << " with ctrl and alt";
    }
}

}  // namespace
