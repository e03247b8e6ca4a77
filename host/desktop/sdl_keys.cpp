// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/sdl_keys.h"

namespace bax {
namespace {

// Where the key is: letters, digits, punctuation and the keypad, and the
// two Enter keys, which Alt+Enter looks at by place too.
Key Place(SDL_Scancode scancode) {
    // Letters map by their distance from A: SDL_SCANCODE_C lies 2 past SDL_SCANCODE_A, so it gives
    // Key::kA + 2. This holds only while Key lists its letters without gaps in the same order; the
    // digit and keypad ranges below rest on the same rule.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::kA) + (scancode - SDL_SCANCODE_A));
    // SDL counts the top row from 1 to 9 and then 0, as the key table does.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return static_cast<Key>(static_cast<int>(Key::k1) + (scancode - SDL_SCANCODE_1));
    // SDL counts the keypad from 1 to 9 and then 0, but this range stops at 9; the keypad's 0 has
    // its own case below, so nothing here depends on where Key puts kPad0.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::kPad1) + (scancode - SDL_SCANCODE_KP_1));
    // These are matched one by one, so their order in Key is free to change.
    switch (scancode) {
        case SDL_SCANCODE_SPACE: return Key::kSpace;
        case SDL_SCANCODE_MINUS: return Key::kMinus;
        case SDL_SCANCODE_EQUALS: return Key::kEquals;
        case SDL_SCANCODE_LEFTBRACKET: return Key::kLeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return Key::kRightBracket;
        case SDL_SCANCODE_BACKSLASH: return Key::kBackslash;
        case SDL_SCANCODE_SEMICOLON: return Key::kSemicolon;
        case SDL_SCANCODE_APOSTROPHE: return Key::kApostrophe;
        case SDL_SCANCODE_GRAVE: return Key::kGrave;
        case SDL_SCANCODE_COMMA: return Key::kComma;
        case SDL_SCANCODE_PERIOD: return Key::kPeriod;
        case SDL_SCANCODE_SLASH: return Key::kSlash;
        case SDL_SCANCODE_KP_0: return Key::kPad0;
        case SDL_SCANCODE_KP_PERIOD: return Key::kPadPeriod;
        case SDL_SCANCODE_KP_PLUS: return Key::kPadPlus;
        case SDL_SCANCODE_KP_MINUS: return Key::kPadMinus;
        case SDL_SCANCODE_KP_MULTIPLY: return Key::kPadMultiply;
        case SDL_SCANCODE_KP_DIVIDE: return Key::kPadDivide;
        case SDL_SCANCODE_KP_EQUALS: return Key::kPadEquals;
        case SDL_SCANCODE_KP_COMMA: return Key::kPadComma;
        case SDL_SCANCODE_KP_ENTER: return Key::kPadEnter;
        case SDL_SCANCODE_RETURN: return Key::kReturn;
        // Arrows, function keys, Escape and the like have no place here; Named finds them by key
        // code.
        default: return Key::kNone;
    }
}

// What the key map calls it, for the keys with names.
Key Named(SDL_Keycode sym) {
    // SDL's codes for F1 to F12 are consecutive, so F5 gives Key::kF1 + 4; Key must keep the
    // twelve together. F13 and above fall through to kNone.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<Key>(static_cast<int>(Key::kF1) + (sym - SDLK_F1));
    // A key that types a letter, digit or sign ends at kNone here, and only its place tells it
    // apart.
    switch (sym) {
        case SDLK_UP: return Key::kUp;
        case SDLK_DOWN: return Key::kDown;
        case SDLK_LEFT: return Key::kLeft;
        case SDLK_RIGHT: return Key::kRight;
        case SDLK_RETURN: return Key::kReturn;
        case SDLK_KP_ENTER: return Key::kPadEnter;
        case SDLK_ESCAPE: return Key::kEscape;
        case SDLK_BACKSPACE: return Key::kBackspace;
        case SDLK_TAB: return Key::kTab;
        case SDLK_DELETE: return Key::kDelete;
        case SDLK_HOME: return Key::kHome;
        case SDLK_END: return Key::kEnd;
        case SDLK_PAGEUP: return Key::kPageUp;
        case SDLK_PAGEDOWN: return Key::kPageDown;
        case SDLK_INSERT: return Key::kInsert;
        default: return Key::kNone;
    }
}

}  // namespace

// Both readings are filled in independently, and either or both can be kNone. On a French layout
// the key at the US Q position has scancode Q but key code 'a': place becomes Key::kA + 16 and
// named stays kNone. Return normally has both.
KeyPress SdlKeyPress(const SDL_Keysym& key) {
    KeyPress press;
    press.place = Place(key.scancode);
    press.named = Named(key.sym);
    // Each of these masks covers the left and right key, so either one sets the flag.
    press.shift = (key.mod & KMOD_SHIFT) != 0;
    press.ctrl = (key.mod & KMOD_CTRL) != 0;
    press.alt = (key.mod & KMOD_ALT) != 0;
    press.gui = (key.mod & KMOD_GUI) != 0;
    // This is the lock's state, not whether the Caps Lock key is held down.
    press.capsLock = (key.mod & KMOD_CAPS) != 0;
    return press;
}

}  // namespace bax
