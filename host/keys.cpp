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
//   F12, Windows/Super + anything,
//   modifier keys alone, the rest     nothing
//
// Letters, digits and punctuation are read by their place on the keyboard, as
// the machine's keyboard sent the place and not the legend: every layout
// plays the same. Return, Escape and the other named keys follow the host's
// key map, so a key the player has remapped to Escape is Escape here too.

#include "host/keys.h"

namespace bax {
namespace {

std::string Extended(int code) { return std::string{'\0', static_cast<char>(code)}; }

bool Held(const SDL_Keysym& key, int modifiers) { return (key.mod & modifiers) != 0; }

// The keypad, by place: it has no Num Lock on the machine and never moves the cursor.
char KeypadCharacter(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<char>('1' + (scancode - SDL_SCANCODE_KP_1));
    switch (scancode) {
        case SDL_SCANCODE_KP_0: return '0';
        case SDL_SCANCODE_KP_PERIOD: return '.';
        case SDL_SCANCODE_KP_PLUS: return '+';
        case SDL_SCANCODE_KP_MINUS: return '-';
        case SDL_SCANCODE_KP_MULTIPLY: return '*';
        case SDL_SCANCODE_KP_DIVIDE: return '/';
        case SDL_SCANCODE_KP_EQUALS: return '=';
        case SDL_SCANCODE_KP_COMMA: return ',';
        case SDL_SCANCODE_KP_ENTER: return '\r';
        default: return 0;
    }
}

// The keys that have a name rather than a character, by the host's key map.
std::string Named(SDL_Keycode sym) {
    if (sym >= SDLK_F1 && sym <= SDLK_F10) return Extended(59 + (sym - SDLK_F1));
    switch (sym) {
        case SDLK_UP: return Extended(72);
        case SDLK_DOWN: return Extended(80);
        case SDLK_LEFT: return Extended(75);
        case SDLK_RIGHT: return Extended(77);
        case SDLK_RETURN: return "\r";
        case SDLK_ESCAPE: return "\x1b";
        case SDLK_BACKSPACE: return "\x08";
        case SDLK_TAB: return "\t";
        case SDLK_DELETE: return "\x7f";
        case SDLK_F11: return Extended(133);
        case SDLK_HOME: return Extended(71);
        case SDLK_END: return Extended(79);
        case SDLK_PAGEUP: return Extended(73);
        case SDLK_PAGEDOWN: return Extended(81);
        case SDLK_INSERT: return Extended(82);
        default: return {};
    }
}

// The printable keys of a US keyboard by place: plain and shifted.
struct Printable {
    char plain = 0;
    char shifted = 0;
};

Printable PrintableAt(SDL_Scancode scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        const int letter = scancode - SDL_SCANCODE_A;
        return {static_cast<char>('a' + letter), static_cast<char>('A' + letter)};
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        static constexpr char kShiftedDigits[] = "!@#$%^&*(";
        const int digit = scancode - SDL_SCANCODE_1;
        return {static_cast<char>('1' + digit), kShiftedDigits[digit]};
    }
    switch (scancode) {
        case SDL_SCANCODE_0: return {'0', ')'};
        case SDL_SCANCODE_SPACE: return {' ', ' '};
        case SDL_SCANCODE_MINUS: return {'-', '_'};
        case SDL_SCANCODE_EQUALS: return {'=', '+'};
        case SDL_SCANCODE_LEFTBRACKET: return {'[', '{'};
        case SDL_SCANCODE_RIGHTBRACKET: return {']', '}'};
        case SDL_SCANCODE_BACKSLASH: return {'\\', '|'};
        case SDL_SCANCODE_SEMICOLON: return {';', ':'};
        case SDL_SCANCODE_APOSTROPHE: return {'\'', '"'};
        case SDL_SCANCODE_GRAVE: return {'`', '~'};
        case SDL_SCANCODE_COMMA: return {',', '<'};
        case SDL_SCANCODE_PERIOD: return {'.', '>'};
        case SDL_SCANCODE_SLASH: return {'/', '?'};
        default: return {};
    }
}

}  // namespace

bool IsFullScreenToggle(const SDL_Keysym& key) {
    return Held(key, KMOD_ALT) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER ||
                                   key.scancode == SDL_SCANCODE_RETURN ||
                                   key.scancode == SDL_SCANCODE_KP_ENTER);
}

std::string MachineKey(const SDL_Keysym& key) {
    // Combinations with the Windows key belong to the desktop.
    if (Held(key, KMOD_GUI)) return {};
    const bool alt = Held(key, KMOD_ALT);
    const bool ctrl = Held(key, KMOD_CTRL);

    if (const char c = KeypadCharacter(key.scancode)) {
        if (alt || ctrl) return {};
        return std::string(1, c);
    }

    if (std::string named = Named(key.sym); !named.empty()) {
        if (alt || ctrl) return {};
        return named;
    }

    const Printable printable = PrintableAt(key.scancode);
    if (printable.plain == 0 || alt) return {};
    const bool letter = printable.plain >= 'a' && printable.plain <= 'z';
    if (ctrl) {
        if (!letter) return {};
        return std::string(1, static_cast<char>(printable.plain - 'a' + 1));
    }
    bool shifted = Held(key, KMOD_SHIFT);
    if (letter && Held(key, KMOD_CAPS)) shifted = !shifted;
    return std::string(1, shifted ? printable.shifted : printable.plain);
}

}  // namespace bax
