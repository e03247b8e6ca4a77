// SPDX-License-Identifier: GPL-2.0-or-later
// The host keyboard as the machine's: one table per group of keys.

#include "host/keys.h"
#include "host/sdl_host.h"
#include "host/settings.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "support/system.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks how SDL key presses become the machine's bytes or the full screen switch, and then how
// the real SDL host behaves while it waits. The table tests build each SDL_Keysym by hand and
// compare strings, so they need no window. The death tests run a host in a child process: the SDL
// drivers are chosen first, then the host is made, events are pushed into SDL's queue, and the
// exit status carries the verdict back to the parent.
SDL_Keysym Press(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Keysym key{};
    key.scancode = scancode;
    key.sym = sym;
    key.mod = mod;
    return key;
}

// A key of a US keyboard, its symbol following from its place.
SDL_Keysym Us(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    // For arrows, function keys and the keypad this is already SDL's own key code, the scancode
    // with a mask bit set. Keys whose code is a character are put right below; punctuation keeps
    // the masked value, which does no harm as its rows are read by place.
    SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(scancode);
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) sym = 'a' + (scancode - SDL_SCANCODE_A);
    // SDL places 0 after 9, so 0 has a case of its own: counting on from '1' would make it ':'.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) sym = '1' + (scancode - SDL_SCANCODE_1);
    switch (scancode) {
        case SDL_SCANCODE_0: sym = '0'; break;
        case SDL_SCANCODE_SPACE: sym = ' '; break;
        case SDL_SCANCODE_RETURN: sym = SDLK_RETURN; break;
        case SDL_SCANCODE_ESCAPE: sym = SDLK_ESCAPE; break;
        case SDL_SCANCODE_BACKSPACE: sym = SDLK_BACKSPACE; break;
        case SDL_SCANCODE_TAB: sym = SDLK_TAB; break;
        case SDL_SCANCODE_DELETE: sym = SDLK_DELETE; break;
        default: break;
    }
    return Press(scancode, sym, mod);
}

// The zero byte comes first, so Ext(59) is 0x00 0x3b. Listing the characters gives a string of
// length two; a C literal would be cut at the zero.
std::string Ext(int code) { return std::string{'\0', static_cast<char>(code)}; }

// One row of a table: a label for the failure message, the press, and the whole string MachineKey
// must return, empty when the machine gets nothing.
struct Case {
    const char* what;
    SDL_Keysym key;
    std::string expected;
};

void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(bax::MachineKey(c.key), c.expected) << c.what;
}

TEST(Keys, CursorKeys) {
    // SDL has separate bits for left and right modifiers, so the rows use both sides: code that
    // looked at KMOD_LCTRL alone would let the right Ctrl through. Num Lock is a bit in the same
    // mask and must change nothing.
    Check({
        {"up", Us(SDL_SCANCODE_UP), pc98::kKeyUp},
        {"down", Us(SDL_SCANCODE_DOWN), pc98::kKeyDown},
        {"left", Us(SDL_SCANCODE_LEFT), pc98::kKeyLeft},
        {"right", Us(SDL_SCANCODE_RIGHT), pc98::kKeyRight},
        {"shift+up", Us(SDL_SCANCODE_UP, KMOD_LSHIFT), pc98::kKeyUp},
        {"shift+left, num lock on", Us(SDL_SCANCODE_LEFT, KMOD_RSHIFT | KMOD_NUM), pc98::kKeyLeft},
        {"ctrl+up", Us(SDL_SCANCODE_UP, KMOD_LCTRL), ""},
        {"ctrl+right", Us(SDL_SCANCODE_RIGHT, KMOD_RCTRL), ""},
        {"alt+down", Us(SDL_SCANCODE_DOWN, KMOD_LALT), ""},
        {"alt+left", Us(SDL_SCANCODE_LEFT, KMOD_RALT), ""},
        {"ctrl+shift+up", Us(SDL_SCANCODE_UP, KMOD_LCTRL | KMOD_LSHIFT), ""},
    });
}

TEST(Keys, KeypadGivesCharactersWhateverNumLock) {
    // Spelled out because SDL numbers the keypad 1 to 9 and then 0, so the digit can't be added to
    // KP_0. Index d means the same key here and in numLockOff.
    const SDL_Scancode digits[] = {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_2,
                                   SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_4, SDL_SCANCODE_KP_5,
                                   SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_7, SDL_SCANCODE_KP_8,
                                   SDL_SCANCODE_KP_9};
    // With Num Lock off the host may call the keypad's 8 "up": it stays an 8.
    const SDL_Keycode numLockOff[] = {SDLK_INSERT, SDLK_END,  SDLK_DOWN, SDLK_PAGEDOWN,
                                      SDLK_LEFT,   SDLK_KP_5, SDLK_RIGHT, SDLK_HOME,
                                      SDLK_UP,     SDLK_PAGEUP};
    for (int d = 0; d <= 9; ++d) {
        const std::string digit(1, static_cast<char>('0' + d));
        const SDL_Keycode sym = SDL_SCANCODE_TO_KEYCODE(digits[d]);
        EXPECT_EQ(bax::MachineKey(Press(digits[d], sym, KMOD_NUM)), digit) << "num lock on";
        // The symbol here is a cursor or editing key's, as for d = 8, where it is SDLK_UP, yet the
        // answer must be "8". A lookup by symbol before place fails on this line.
        EXPECT_EQ(bax::MachineKey(Press(digits[d], numLockOff[d])), digit) << "num lock off";
        EXPECT_EQ(bax::MachineKey(Press(digits[d], sym, KMOD_LSHIFT)), digit) << "shift";
        EXPECT_EQ(bax::MachineKey(Press(digits[d], sym, KMOD_LCTRL)), "") << "ctrl";
        EXPECT_EQ(bax::MachineKey(Press(digits[d], sym, KMOD_LALT)), "") << "alt";
    }
    // The period needs its own row without Num Lock: its symbol is then SDLK_DELETE, which on the
    // main block gives 0x7f.
    Check({
        {"keypad .", Us(SDL_SCANCODE_KP_PERIOD, KMOD_NUM), "."},
        {"keypad . without num lock", Press(SDL_SCANCODE_KP_PERIOD, SDLK_DELETE), "."},
        {"keypad +", Us(SDL_SCANCODE_KP_PLUS), "+"},
        {"keypad -", Us(SDL_SCANCODE_KP_MINUS), "-"},
        {"keypad *", Us(SDL_SCANCODE_KP_MULTIPLY), "*"},
        {"keypad /", Us(SDL_SCANCODE_KP_DIVIDE), "/"},
        {"keypad =", Us(SDL_SCANCODE_KP_EQUALS), "="},
        {"keypad ,", Us(SDL_SCANCODE_KP_COMMA), ","},
        {"keypad enter", Us(SDL_SCANCODE_KP_ENTER), "\r"},
    });
}

TEST(Keys, NamedKeys) {
    // The special keys are read by their symbol, so a remapped key follows the player's key map.
    // The table is a variable because rows are added to it and it is then used twice.
    std::vector<Case> cases = {
        {"return", Us(SDL_SCANCODE_RETURN), "\r"},
        {"escape", Us(SDL_SCANCODE_ESCAPE), "\x1b"},
        {"backspace", Us(SDL_SCANCODE_BACKSPACE), "\x08"},
        {"tab", Us(SDL_SCANCODE_TAB), "\t"},
        {"shift+tab", Us(SDL_SCANCODE_TAB, KMOD_LSHIFT), "\t"},
        {"delete", Us(SDL_SCANCODE_DELETE), "\x7f"},
        {"home", Us(SDL_SCANCODE_HOME), Ext(71)},
        {"end", Us(SDL_SCANCODE_END), Ext(79)},
        {"page up", Us(SDL_SCANCODE_PAGEUP), Ext(73)},
        {"page down", Us(SDL_SCANCODE_PAGEDOWN), Ext(81)},
        {"insert", Us(SDL_SCANCODE_INSERT), Ext(82)},
        {"F11", Us(SDL_SCANCODE_F11), Ext(133)},
        {"F12 is the host's", Us(SDL_SCANCODE_F12), ""},
        {"ctrl+return", Us(SDL_SCANCODE_RETURN, KMOD_LCTRL), ""},
        {"alt+escape", Us(SDL_SCANCODE_ESCAPE, KMOD_LALT), ""},
        {"ctrl+F1", Us(SDL_SCANCODE_F1, KMOD_LCTRL), ""},
        // A Caps Lock the player turned into Escape is Escape.
        {"caps lock as escape", Press(SDL_SCANCODE_CAPSLOCK, SDLK_ESCAPE), "\x1b"},
    };
    // SDL's scancodes for F1 to F10 are consecutive, as are the machine's codes 59 to 68. F11
    // breaks the machine's run with 133 and is listed above.
    for (int f = 0; f < 10; ++f)
        cases.push_back({"F1-F10", Us(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + f)), Ext(59 + f)});
    Check(cases);

    // The game tells the cursor keys by their codes alone.
    const std::string cursor[] = {pc98::kKeyUp, pc98::kKeyDown, pc98::kKeyLeft, pc98::kKeyRight};
    // Asks again for each row, the added F1-F10 ones included, and compares it with all four
    // cursor codes.
    for (const Case& c : cases)
        for (const std::string& code : cursor) EXPECT_NE(bax::MachineKey(c.key), code) << c.what;
}

TEST(Keys, PrintableKeysOfAUsKeyboard) {
    // The strings follow the order of places built below, with the grave accent next to last, just
    // before the space. Position n in plain and in shifted is the same key, so all three lists
    // must change together.
    const std::string plain = "abcdefghijklmnopqrstuvwxyz1234567890-=[]\\;',./` ";
    const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string shifted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()_+{}|:\"<>?~ ";
    std::vector<SDL_Scancode> places;
    // SDL's scancodes run from A to Z, then 1 to 9, then 0, which gives the first 36 places. The
    // twelve keys listed next bring the count to 48.
    for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_0; ++s) places.push_back(static_cast<SDL_Scancode>(s));
    for (SDL_Scancode s : {SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS, SDL_SCANCODE_LEFTBRACKET,
                           SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_SEMICOLON,
                           SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD,
                           SDL_SCANCODE_SLASH, SDL_SCANCODE_GRAVE, SDL_SCANCODE_SPACE})
        places.push_back(s);
    // A wrong count ends the test here, before every later character is compared with the wrong
    // key's.
    ASSERT_EQ(places.size(), plain.size());

    std::string gotPlain, gotShifted, gotCaps, gotCapsShifted;
    for (SDL_Scancode s : places) {
        gotPlain += bax::MachineKey(Us(s));
        gotShifted += bax::MachineKey(Us(s, KMOD_LSHIFT));
        gotCaps += bax::MachineKey(Us(s, KMOD_CAPS));
        gotCapsShifted += bax::MachineKey(Us(s, KMOD_CAPS | KMOD_RSHIFT));
    }
    EXPECT_EQ(gotPlain, plain);
    EXPECT_EQ(gotShifted, shifted);
    // Caps Lock turns the letters only, and Shift turns them back.
    EXPECT_EQ(gotCaps, capitals + plain.substr(26));
    // Caps Lock and Shift cancel out for letters only, so the expected string takes small letters
    // from plain and everything after the 26th character from shifted.
    EXPECT_EQ(gotCapsShifted, plain.substr(0, 26) + shifted.substr(26));

    // Place and symbol disagree in the first three rows, and the place must win: the key at Q's
    // position gives "q" though the host calls it 'a'.
    Check({
        // By place, whatever the host's layout calls the key.
        {"azerty a-key", Press(SDL_SCANCODE_Q, 'a'), "q"},
        {"azerty digit row", Press(SDL_SCANCODE_1, '&'), "1"},
        {"cyrillic layout", Press(SDL_SCANCODE_F, 0x444), "f"},
        {"num lock is no shift", Us(SDL_SCANCODE_A, KMOD_NUM), "a"},
    });
}

TEST(Keys, CtrlLettersAreControlBytes) {
    for (int letter = 0; letter < 26; ++letter) {
        const auto place = static_cast<SDL_Scancode>(SDL_SCANCODE_A + letter);
        // Counted from A as 1, so Ctrl+C is 0x03 and Ctrl+Z is 0x1a. Right Ctrl, Shift and Caps
        // Lock must not alter the byte.
        const std::string control(1, static_cast<char>(letter + 1));
        EXPECT_EQ(bax::MachineKey(Us(place, KMOD_LCTRL)), control);
        EXPECT_EQ(bax::MachineKey(Us(place, KMOD_RCTRL | KMOD_LSHIFT)), control);
        EXPECT_EQ(bax::MachineKey(Us(place, KMOD_LCTRL | KMOD_CAPS)), control);
    }
    // Ctrl makes bytes from letters only. Ctrl+[ would be Escape on a terminal, but here it gives
    // nothing.
    Check({
        {"ctrl+c is a key", Us(SDL_SCANCODE_C, KMOD_LCTRL), "\x03"},
        {"ctrl+digit", Us(SDL_SCANCODE_1, KMOD_LCTRL), ""},
        {"ctrl+space", Us(SDL_SCANCODE_SPACE, KMOD_LCTRL), ""},
        {"ctrl+[", Us(SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL), ""},
    });
}

TEST(Keys, KeysTheMachineNeverSees) {
    // A modifier pressed alone arrives as a key press with its own bit already set, and must not
    // give a byte. Caps Lock is silent only under its own symbol; the same scancode mapped to
    // Escape gives 0x1b in NamedKeys.
    Check({
        {"alt+letter", Us(SDL_SCANCODE_A, KMOD_LALT), ""},
        {"altgr+digit", Us(SDL_SCANCODE_2, KMOD_RALT), ""},
        {"ctrl+alt+letter", Us(SDL_SCANCODE_X, KMOD_LCTRL | KMOD_LALT), ""},
        {"alt+space", Us(SDL_SCANCODE_SPACE, KMOD_LALT), ""},
        {"super+letter", Us(SDL_SCANCODE_L, KMOD_LGUI), ""},
        {"super+up", Us(SDL_SCANCODE_UP, KMOD_RGUI), ""},
        {"left shift alone", Press(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), ""},
        {"right ctrl alone", Press(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), ""},
        {"alt alone", Press(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), ""},
        {"caps lock", Press(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS), ""},
        {"num lock", Press(SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR), ""},
        {"print screen", Us(SDL_SCANCODE_PRINTSCREEN), ""},
        {"pause", Us(SDL_SCANCODE_PAUSE), ""},
        {"F13", Us(SDL_SCANCODE_F13), ""},
        {"menu", Us(SDL_SCANCODE_APPLICATION), ""},
        {"unknown", Press(SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN), ""},
    });
}

TEST(Keys, AltEnterIsTheHostsFullScreenSwitch) {
    struct Toggle {
        const char* what;
        SDL_Keysym key;
        bool toggles;
    };
    // Either Alt key with either Enter switches, and Shift held as well makes no difference. Ctrl
    // with Return, or Alt with another key, does not.
    const Toggle toggles[] = {
        {"alt+return", Us(SDL_SCANCODE_RETURN, KMOD_LALT), true},
        {"altgr+return", Us(SDL_SCANCODE_RETURN, KMOD_RALT), true},
        {"alt+keypad enter", Us(SDL_SCANCODE_KP_ENTER, KMOD_LALT), true},
        {"alt+shift+return", Us(SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LSHIFT), true},
        {"return", Us(SDL_SCANCODE_RETURN), false},
        {"keypad enter", Us(SDL_SCANCODE_KP_ENTER), false},
        {"ctrl+return", Us(SDL_SCANCODE_RETURN, KMOD_LCTRL), false},
        {"alt+space", Us(SDL_SCANCODE_SPACE, KMOD_LALT), false},
        // By the key map as well: a key the player made Return, or keypad Enter.
        {"alt+a key mapped to return", Press(SDL_SCANCODE_CAPSLOCK, SDLK_RETURN, KMOD_LALT), true},
        {"alt+a key mapped to keypad enter", Press(SDL_SCANCODE_CAPSLOCK, SDLK_KP_ENTER, KMOD_LALT), true},
    };
    for (const Toggle& t : toggles) {
        EXPECT_EQ(bax::IsFullScreenToggle(t.key), t.toggles) << t.what;
        // Silence is asked only of the presses that switch; plain Return and keypad Enter must
        // still reach the game.
        if (t.toggles) {
            EXPECT_EQ(bax::MachineKey(t.key), "") << t.what << " reached the game";
        }
    }
}

// The real host on an invisible display, a second idle: a key ends its
// wait at once, one already there when it starts as well as one that comes
// while it sleeps. Leaves with 0 when both did, 1 or 2 when one did not.
void KeysEndTheRealHostsWait() {
    // Set before the host is made, because SDL reads the driver names when it starts video and
    // audio.
    SetVariable("SDL_VIDEODRIVER", "offscreen");
    SetVariable("SDL_AUDIODRIVER", "dummy");
    bax::Settings settings;
    settings.fast = true;
    // Never deleted: the process leaves through _Exit, which runs no destructors.
    auto* host = new bax::SdlHost(settings);
    pc98::AttachHost(*host);
    // Pushes a key press with no release after it. SDL copies the event into its queue and allows
    // pushes from other threads, so the local event may go away and the second pass may call this
    // from its thread.
    const auto up = [] {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym = Us(SDL_SCANCODE_UP);
        SDL_PushEvent(&event);
    };
    // The first pass queues the key before the long wait begins, the second sends it during the
    // wait. The pass number doubles as the exit status, so a failure tells which case broke.
    for (int pass = 1; pass <= 2; ++pass) {
        // Brings the host to at least 1.2 seconds with no key before each trial, in waits of up to
        // 0.3 seconds.
        const double idle = host->Now();
        while (host->Now() < idle + 1.2) host->Wait(host->Now() + 0.3);
        if (pass == 1) {
            up();
        } else {
            // The pause gives the main thread time to enter its long wait before the key comes.
            // Nobody joins the thread, since _Exit ends the process whatever it is doing.
            std::thread([up] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                up();
            }).detach();
        }
        const double start = host->Now();
        host->Wait(start + 30);
        // A wait that ran to its deadline would take 30 seconds, so a limit of 10 tells the two
        // apart with room for a slow machine. The key must also arrive as the up code, not merely
        // wake the host.
        if (host->Now() - start > 10 || ReadKey() != pc98::kKeyUp) std::_Exit(pass);
    }
    std::_Exit(0);
}

TEST(KeysDeathTest, AKeyEndsTheRealHostsWaitAtOnce) {
    // This style starts the test program afresh for the child instead of going on from a fork,
    // which matters since SDL and the test start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The empty pattern accepts any error output, so the exit status alone decides.
    EXPECT_EXIT(KeysEndTheRealHostsWait(), testing::ExitedWithCode(0), "");
}

// A render device lost (as Direct3D's is when the desktop changes) takes
// the window's texture with it: the real host makes it again and draws on,
// where a host that gave up would leave with status 2.
void LoseTheRealHostsRenderDevice() {
    SetVariable("SDL_VIDEODRIVER", "offscreen");
    SetVariable("SDL_AUDIODRIVER", "dummy");
    auto* host = new bax::SdlHost(bax::Settings{});
    // Gives the host a first turn with its device whole before the loss is announced.
    host->Wait(host->Now() + 0.05);
    SDL_Event event{};
    // The loss is only announced by an event, so the test needs neither Direct3D nor a real device
    // change.
    event.type = SDL_RENDER_DEVICE_RESET;
    SDL_PushEvent(&event);
    // Several turns, so the host has to go on after the one in which it meets the event. Status 0
    // is reached only if it comes back from all three.
    for (int i = 0; i < 3; ++i) host->Wait(host->Now() + 0.05);
    std::_Exit(0);
}

TEST(KeysDeathTest, TheRealHostDrawsOnAfterItsRenderDeviceIsLost) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A child killed by a signal fails this as well as one that leaves with another status.
    EXPECT_EXIT(LoseTheRealHostsRenderDevice(), testing::ExitedWithCode(0), "");
}

// Held (BAX_HOLD), the opened lock waits for a press that comes once it is
// shown: one already queued, as from the turn that opened it, is no answer.
std::atomic<bool> answerSent{false};

// Exit status 0 means Ending returned after the second press was due, 5 that it returned before,
// taking the queued press for an answer, and 3 that it was still waiting some 20 seconds after the
// second press.
void HoldTheRealHostsOpenedLock() {
    SetVariable("SDL_VIDEODRIVER", "offscreen");
    SetVariable("SDL_AUDIODRIVER", "dummy");
    bax::Settings settings;
    settings.hold = true;
    auto* host = new bax::SdlHost(settings);
    host->Wait(host->Now() + 0.05);
    const auto space = [] {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym = Us(SDL_SCANCODE_SPACE);
        SDL_PushEvent(&event);
    };
    // This press is in the queue before Ending is called, and must not count as the answer.
    space();
    std::thread([space] {
        // Half a second for the main thread to enter Ending and show the lock before the real
        // answer is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Set before the push: the other way round, Ending could return on the answer while the
        // flag was still false and leave with 5.
        answerSent = true;
        space();
        // Keeps the child from hanging: if the answer is ignored, this thread ends the process
        // itself.
        std::this_thread::sleep_for(std::chrono::seconds(20));
        std::_Exit(3);
    }).detach();
    host->Ending();
    // Atomic because the other thread writes it while this one may be reading.
    std::_Exit(answerSent ? 0 : 5);
}

TEST(KeysDeathTest, TheHeldOpenedLockTakesNoPressFromBeforeItWasShown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(HoldTheRealHostsOpenedLock(), testing::ExitedWithCode(0), "");
}

}  // namespace
