// SPDX-License-Identifier: GPL-2.0-or-later
// SDL's key events in the host core's terms: the scancode gives the place,
// the key code the name, the modifiers their flags.

#include "host/desktop/sdl_keys.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace {

using bax::Key;

// Feeds hand-built SDL key symbols to SdlKeyPress and checks the KeyPress that comes back. The
// first three tests each vary one field of the symbol and hold the others still, so a failure
// points at one mapping: place, name or modifier flags. The last test fills the fields together
// and carries the press on through MachineKey and HostKeyOf, where place and name can disagree.
// Offset walks runs of neighbouring Key values, so the tests need the letters, the digits 1 to 9,
// their keypad twins and F1 to F12 to be consecutive in Key.
Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

// The braces zero the fields not set here, and the defaults stand for no key code and no modifier,
// so a caller names only what its test is about.
SDL_Keysym Press(SDL_Scancode scancode, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = KMOD_NONE) {
    SDL_Keysym key{};
    key.scancode = scancode;
    key.sym = sym;
    key.mod = mod;
    return key;
}

TEST(SdlKeys, EachScancodeOfTheMainBlockAndTheKeypadIsItsPlace) {
    struct Case {
        SDL_Scancode scancode;
        Key place;
    };
    // A vector, since the runs of letters and digits are appended below. The zeros are written out
    // because SDL numbers 0 after 9, outside a run that starts at 1.
    std::vector<Case> cases = {
        {SDL_SCANCODE_SPACE, Key::kSpace},
        {SDL_SCANCODE_MINUS, Key::kMinus},
        {SDL_SCANCODE_EQUALS, Key::kEquals},
        {SDL_SCANCODE_LEFTBRACKET, Key::kLeftBracket},
        {SDL_SCANCODE_RIGHTBRACKET, Key::kRightBracket},
        {SDL_SCANCODE_BACKSLASH, Key::kBackslash},
        {SDL_SCANCODE_SEMICOLON, Key::kSemicolon},
        {SDL_SCANCODE_APOSTROPHE, Key::kApostrophe},
        {SDL_SCANCODE_GRAVE, Key::kGrave},
        {SDL_SCANCODE_COMMA, Key::kComma},
        {SDL_SCANCODE_PERIOD, Key::kPeriod},
        {SDL_SCANCODE_SLASH, Key::kSlash},
        {SDL_SCANCODE_0, Key::k0},
        {SDL_SCANCODE_KP_0, Key::kPad0},
        {SDL_SCANCODE_KP_PERIOD, Key::kPadPeriod},
        {SDL_SCANCODE_KP_PLUS, Key::kPadPlus},
        {SDL_SCANCODE_KP_MINUS, Key::kPadMinus},
        {SDL_SCANCODE_KP_MULTIPLY, Key::kPadMultiply},
        {SDL_SCANCODE_KP_DIVIDE, Key::kPadDivide},
        {SDL_SCANCODE_KP_EQUALS, Key::kPadEquals},
        {SDL_SCANCODE_KP_COMMA, Key::kPadComma},
        {SDL_SCANCODE_KP_ENTER, Key::kPadEnter},
        {SDL_SCANCODE_RETURN, Key::kReturn},
        // Keys the machine's keyboard had no place for.
        {SDL_SCANCODE_UP, Key::kNone},
        {SDL_SCANCODE_F1, Key::kNone},
        {SDL_SCANCODE_LSHIFT, Key::kNone},
        {SDL_SCANCODE_NONUSBACKSLASH, Key::kNone},
        {SDL_SCANCODE_UNKNOWN, Key::kNone},
    };
    // Both enumerations are stepped together: i = 2 pairs SDL_SCANCODE_C with the third Key from
    // kA. A Key put between two letters would shift every pair after it.
    for (int i = 0; i < 26; ++i)
        cases.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), Offset(Key::kA, i)});
    for (int i = 0; i < 9; ++i) {
        cases.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i), Offset(Key::k1, i)});
        cases.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + i), Offset(Key::kPad1, i)});
    }
    for (const Case& c : cases)
        EXPECT_EQ(bax::SdlKeyPress(Press(c.scancode)).place, c.place) << SDL_GetScancodeName(c.scancode);
}

TEST(SdlKeys, EachKeyCodeWithANameIsThatName) {
    struct Case {
        SDL_Keycode sym;
        Key named;
    };
    // The scancode stays unknown in this test, so a name can come only from the key code. Return
    // and the keypad's Enter must keep separate names.
    std::vector<Case> cases = {
        {SDLK_UP, Key::kUp},
        {SDLK_DOWN, Key::kDown},
        {SDLK_LEFT, Key::kLeft},
        {SDLK_RIGHT, Key::kRight},
        {SDLK_RETURN, Key::kReturn},
        {SDLK_KP_ENTER, Key::kPadEnter},
        {SDLK_ESCAPE, Key::kEscape},
        {SDLK_BACKSPACE, Key::kBackspace},
        {SDLK_TAB, Key::kTab},
        {SDLK_DELETE, Key::kDelete},
        {SDLK_HOME, Key::kHome},
        {SDLK_END, Key::kEnd},
        {SDLK_PAGEUP, Key::kPageUp},
        {SDLK_PAGEDOWN, Key::kPageDown},
        {SDLK_INSERT, Key::kInsert},
        // A letter, a digit or the keypad's own key code has no name.
        {SDLK_a, Key::kNone},
        {SDLK_1, Key::kNone},
        {SDLK_KP_8, Key::kNone},
        {SDLK_F13, Key::kNone},
        {SDLK_LSHIFT, Key::kNone},
        {SDLK_UNKNOWN, Key::kNone},
    };
    // SDL's codes for F1 to F12 are consecutive, f = 11 being F12. F13 is numbered elsewhere, and
    // the table above expects it to have no name.
    for (int f = 0; f < 12; ++f) cases.push_back({SDLK_F1 + f, Offset(Key::kF1, f)});
    for (const Case& c : cases)
        EXPECT_EQ(bax::SdlKeyPress(Press(SDL_SCANCODE_UNKNOWN, c.sym)).named, c.named)
            << SDL_GetKeyName(c.sym);
}

TEST(SdlKeys, ModifiersEitherSideAndTheLocksThatMatter) {
    struct Case {
        const char* what;
        Uint16 mod;
        bool shift, ctrl, alt, gui, capsLock;
    };
    // The last row sets both sides of each modifier at once, which shows that no flag hides
    // another.
    const Case cases[] = {
        {"none", KMOD_NONE, false, false, false, false, false},
        {"left shift", KMOD_LSHIFT, true, false, false, false, false},
        {"right shift", KMOD_RSHIFT, true, false, false, false, false},
        {"left ctrl", KMOD_LCTRL, false, true, false, false, false},
        {"right ctrl", KMOD_RCTRL, false, true, false, false, false},
        {"left alt", KMOD_LALT, false, false, true, false, false},
        {"altgr", KMOD_RALT, false, false, true, false, false},
        {"left super", KMOD_LGUI, false, false, false, true, false},
        {"right super", KMOD_RGUI, false, false, false, true, false},
        {"caps lock", KMOD_CAPS, false, false, false, false, true},
        // Num Lock, Scroll Lock and the mode switch change nothing the machine knew.
        {"num lock", KMOD_NUM, false, false, false, false, false},
        {"scroll lock", KMOD_SCROLL, false, false, false, false, false},
        {"mode", KMOD_MODE, false, false, false, false, false},
        {"all", KMOD_SHIFT | KMOD_CTRL | KMOD_ALT | KMOD_GUI | KMOD_CAPS, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        // The same key throughout, so a flag that differs between rows can come only from the
        // modifiers.
        const bax::KeyPress press = bax::SdlKeyPress(Press(SDL_SCANCODE_A, SDLK_a, c.mod));
        EXPECT_EQ(press.shift, c.shift) << c.what;
        EXPECT_EQ(press.ctrl, c.ctrl) << c.what;
        EXPECT_EQ(press.alt, c.alt) << c.what;
        EXPECT_EQ(press.gui, c.gui) << c.what;
        EXPECT_EQ(press.capsLock, c.capsLock) << c.what;
    }
}

// What a player meets through SDL: the place for the letters whatever the
// layout, the key map's name for the named keys, the keypad as itself.
TEST(SdlKeys, ThePlayersKeysAsTheGameReadsThem) {
    const struct {
        const char* what;
        SDL_Keysym key;
        // A std::string and not a C string, because the answer for the up arrow starts with a zero
        // byte. Its braces make two characters, 0 and 72; parentheses would mean zero copies of
        // character 72, an empty string.
        std::string expected;
    } cases[] = {
        {"azerty a-key", Press(SDL_SCANCODE_Q, 'a'), "q"},
        {"azerty digit row", Press(SDL_SCANCODE_1, '&'), "1"},
        {"cyrillic layout", Press(SDL_SCANCODE_F, 0x444), "f"},
        {"keypad 8 with num lock off", Press(SDL_SCANCODE_KP_8, SDLK_UP), "8"},
        {"caps lock as escape", Press(SDL_SCANCODE_CAPSLOCK, SDLK_ESCAPE), "\x1b"},
        {"up", Press(SDL_SCANCODE_UP, SDLK_UP), std::string{'\0', 72}},
    };
    // The place wins where there is one: the key at Q's place gives "q" though its key code is
    // 'a', and keypad 8 gives "8" though its key code is the up arrow. Caps Lock has no place that
    // counts, so its key code, Escape, decides.
    for (const auto& c : cases) EXPECT_EQ(bax::MachineKey(bax::SdlKeyPress(c.key)), c.expected) << c.what;
    // The host's own keys go by name: Return with Alt is full screen even when the key map has put
    // Return on Caps Lock.
    EXPECT_EQ(bax::HostKeyOf(bax::SdlKeyPress(Press(SDL_SCANCODE_CAPSLOCK, SDLK_RETURN, KMOD_LALT))),
              bax::HostKey::kFullScreen);
    EXPECT_EQ(bax::HostKeyOf(bax::SdlKeyPress(Press(SDL_SCANCODE_F12, SDLK_F12))), bax::HostKey::kScreenshot);
}

}  // namespace
