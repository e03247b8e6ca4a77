// SPDX-License-Identifier: GPL-2.0-or-later
// The host's keys as the machine's keyboard would have sent them, in the
// host core's own terms: one table per group of keys.

#include "host/core/key_table.h"
#include "pc98/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bax::Key;
using bax::KeyPress;

// Checks how the host core turns a key press into the bytes the machine reads, and into the host's
// own commands. Small builders make a KeyPress from a place or a name and a mask of modifier bits;
// tables of such presses go through Check, which compares MachineKey's string with the expected
// one. An empty string means the machine gets nothing. The last test asks HostKeyOf too and ties
// the answers together: a press the host takes must give the machine no bytes.
enum Mod : unsigned { kPlain = 0, kShift = 1, kCtrl = 2, kAlt = 4, kGui = 8, kCaps = 16 };

// Sets all five flags from the mask, so bits not in it are cleared: a press that held Shift,
// passed with kCtrl, comes back with Ctrl alone. It works on a copy, so a caller can try one press
// under several modifiers in turn.
KeyPress With(KeyPress press, unsigned mods) {
    press.shift = (mods & kShift) != 0;
    press.ctrl = (mods & kCtrl) != 0;
    press.alt = (mods & kAlt) != 0;
    press.gui = (mods & kGui) != 0;
    press.capsLock = (mods & kCaps) != 0;
    return press;
}

// A key of the main block or the keypad, read by its place.
KeyPress At(Key place, unsigned mods = kPlain) {
    KeyPress press;
    press.place = place;
    return With(press, mods);
}

// A key with a name, as the key map calls it (the cursor keys, Return...).
KeyPress Named(Key named, unsigned mods = kPlain) {
    KeyPress press;
    press.named = named;
    return With(press, mods);
}

// Counts through the Key enum by number, so the enumerators it crosses must stand in an unbroken
// run: Offset(Key::kPad0, 8) has to be the keypad's 8. Reordering Key breaks the tests that step
// through digits, letters or function keys.
Key Offset(Key first, int by) { return static_cast<Key>(static_cast<int>(first) + by); }

// Two bytes, a zero and then the code: Ext(71) is 0x00 0x47. The list of characters keeps the
// leading zero as content, where a string made from a C literal would end at it.
std::string Ext(int code) { return std::string{'\0', static_cast<char>(code)}; }

struct Case {
    const char* what;
    KeyPress press;
    std::string expected;
};

// EXPECT lets the loop go on after a mismatch, so one run reports every bad row by its label.
void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(bax::MachineKey(c.press), c.expected) << c.what;
}

// Shift leaves a cursor code as it is; Ctrl, Alt and the GUI key each silence it, and Ctrl still
// does so with Shift held.
TEST(KeyTable, CursorKeys) {
    Check({
        {"up", Named(Key::kUp), pc98::kKeyUp},
        {"down", Named(Key::kDown), pc98::kKeyDown},
        {"left", Named(Key::kLeft), pc98::kKeyLeft},
        {"right", Named(Key::kRight), pc98::kKeyRight},
        {"shift+up", Named(Key::kUp, kShift), pc98::kKeyUp},
        {"ctrl+up", Named(Key::kUp, kCtrl), ""},
        {"alt+down", Named(Key::kDown, kAlt), ""},
        {"ctrl+shift+up", Named(Key::kUp, kCtrl | kShift), ""},
        {"super+up", Named(Key::kUp, kGui), ""},
    });
}

TEST(KeyTable, KeypadGivesCharactersWhateverTheKeyMapCallsIt) {
    for (int d = 0; d <= 9; ++d) {
        const std::string digit(1, static_cast<char>('0' + d));
        KeyPress press = At(Offset(Key::kPad0, d));
        EXPECT_EQ(bax::MachineKey(press), digit);
        // With Num Lock off the host may call the keypad's 8 "up": it stays an 8.
        press.named = Key::kUp;
        // From here the press has both a keypad place and the name kUp. The place must win: were
        // the name read first, all ten digits would give the up key's code.
        EXPECT_EQ(bax::MachineKey(press), digit) << "named as a cursor key";
        EXPECT_EQ(bax::MachineKey(With(press, kShift)), digit) << "shift";
        EXPECT_EQ(bax::MachineKey(With(press, kCtrl)), "") << "ctrl";
        EXPECT_EQ(bax::MachineKey(With(press, kAlt)), "") << "alt";
    }
    Check({
        {"keypad .", At(Key::kPadPeriod), "."},
        {"keypad +", At(Key::kPadPlus), "+"},
        {"keypad -", At(Key::kPadMinus), "-"},
        {"keypad *", At(Key::kPadMultiply), "*"},
        {"keypad /", At(Key::kPadDivide), "/"},
        {"keypad =", At(Key::kPadEquals), "="},
        {"keypad ,", At(Key::kPadComma), ","},
        {"keypad enter", At(Key::kPadEnter), "\r"},
    });
}

TEST(KeyTable, NamedKeys) {
    // Kept in a variable because the F1-F10 rows are added below and the whole table is then gone
    // through a second time.
    std::vector<Case> cases = {
        {"return", Named(Key::kReturn), "\r"},
        {"escape", Named(Key::kEscape), "\x1b"},
        {"backspace", Named(Key::kBackspace), "\x08"},
        {"tab", Named(Key::kTab), "\t"},
        {"shift+tab", Named(Key::kTab, kShift), "\t"},
        {"delete", Named(Key::kDelete), "\x7f"},
        {"home", Named(Key::kHome), Ext(71)},
        {"end", Named(Key::kEnd), Ext(79)},
        {"page up", Named(Key::kPageUp), Ext(73)},
        {"page down", Named(Key::kPageDown), Ext(81)},
        {"insert", Named(Key::kInsert), Ext(82)},
        {"F11", Named(Key::kF11), Ext(133)},
        {"F12 is the host's", Named(Key::kF12), ""},
        {"ctrl+return", Named(Key::kReturn, kCtrl), ""},
        {"alt+escape", Named(Key::kEscape, kAlt), ""},
        {"ctrl+F1", Named(Key::kF1, kCtrl), ""},
        // The name counts, not the place: a Caps Lock the player made Escape is Escape.
        {"a letter's place named escape",
         [] {
             // Both fields are filled and the name must win, the reverse of the keypad's rule;
             // read by place this press would give "a".
             KeyPress press = Named(Key::kEscape);
             press.place = Key::kA;
             return press;
         }(),
         "\x1b"},
    };
    // F1 gives code 59 and F10 gives 68. F11 is outside the run, with 133, so it has its own row
    // above.
    for (int f = 0; f < 10; ++f) cases.push_back({"F1-F10", Named(Offset(Key::kF1, f)), Ext(59 + f)});
    Check(cases);

    // The game tells the cursor keys by their codes alone.
    const std::string cursor[] = {pc98::kKeyUp, pc98::kKeyDown, pc98::kKeyLeft, pc98::kKeyRight};
    for (const Case& c : cases)
        for (const std::string& code : cursor) EXPECT_NE(bax::MachineKey(c.press), code) << c.what;
}

TEST(KeyTable, PrintableKeysOfAUsKeyboard) {
    // Character n of each string belongs to the nth key in places: 26 letters, ten digits, eleven
    // punctuation keys and the space. A new key needs its character at the same position in both
    // plain and shifted.
    const std::string plain = "abcdefghijklmnopqrstuvwxyz1234567890-=[]\\;'`,./ ";
    const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::string shifted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ!@#$%^&*()_+{}|:\"~<>? ";
    std::vector<Key> places;
    for (int k = static_cast<int>(Key::kA); k <= static_cast<int>(Key::kSlash); ++k)
        places.push_back(static_cast<Key>(k));
    // Space stands before the punctuation in the table; the strings have it last.
    std::erase(places, Key::kSpace);
    places.push_back(Key::kSpace);
    // Stops the test on a wrong count, since a key too many or too few would set every later
    // character against its neighbour's.
    ASSERT_EQ(places.size(), plain.size());

    // The answers are joined, so a key that gives nothing shortens the string and fails the
    // comparison too.
    std::string gotPlain, gotShifted, gotCaps, gotCapsShifted;
    for (Key place : places) {
        gotPlain += bax::MachineKey(At(place));
        gotShifted += bax::MachineKey(At(place, kShift));
        gotCaps += bax::MachineKey(At(place, kCaps));
        gotCapsShifted += bax::MachineKey(At(place, kCaps | kShift));
    }
    EXPECT_EQ(gotPlain, plain);
    EXPECT_EQ(gotShifted, shifted);
    // Caps Lock turns the letters only, and Shift turns them back.
    EXPECT_EQ(gotCaps, capitals + plain.substr(26));
    // With both held, "a" is small again but "1" is still "!", so the two halves come from
    // different strings, split after the 26 letters.
    EXPECT_EQ(gotCapsShifted, plain.substr(0, 26) + shifted.substr(26));
}

TEST(KeyTable, CtrlLettersAreControlBytes) {
    for (int letter = 0; letter < 26; ++letter) {
        const Key place = Offset(Key::kA, letter);
        // Letter 0 gives byte 1 and letter 25 gives 26, so Ctrl+A is 0x01 and Ctrl+Z is 0x1a,
        // whatever Shift and Caps Lock say.
        const std::string control(1, static_cast<char>(letter + 1));
        EXPECT_EQ(bax::MachineKey(At(place, kCtrl)), control);
        EXPECT_EQ(bax::MachineKey(At(place, kCtrl | kShift)), control);
        EXPECT_EQ(bax::MachineKey(At(place, kCtrl | kCaps)), control);
    }
    Check({
        {"ctrl+c is a key", At(Key::kC, kCtrl), "\x03"},
        {"ctrl+digit", At(Key::k1, kCtrl), ""},
        {"ctrl+space", At(Key::kSpace, kCtrl), ""},
        {"ctrl+[", At(Key::kLeftBracket, kCtrl), ""},
    });
}

TEST(KeyTable, KeysTheMachineNeverSees) {
    // Alt silences even a Ctrl letter: Ctrl+X by itself would give 0x18, but with Alt added it
    // gives nothing.
    Check({
        {"alt+letter", At(Key::kA, kAlt), ""},
        {"alt+digit", At(Key::k2, kAlt), ""},
        {"ctrl+alt+letter", At(Key::kX, kCtrl | kAlt), ""},
        {"alt+space", At(Key::kSpace, kAlt), ""},
        {"super+letter", At(Key::kL, kGui), ""},
        {"a key of neither place nor name", KeyPress{}, ""},
        {"shift alone", With(KeyPress{}, kShift), ""},
        // The Enter keys' places give nothing by themselves: Return is read by its name.
        {"return's place without a name", At(Key::kReturn), ""},
    });
}

TEST(KeyTable, AltEnterAndF12AreTheHosts) {
    struct Toggle {
        const char* what;
        KeyPress press;
        bax::HostKey host;
    };
    // The four presses differ in what is filled in: name and place, place only, and twice name
    // only. Alt must find an Enter key in each.
    KeyPress returnKey = Named(Key::kReturn);
    returnKey.place = Key::kReturn;
    KeyPress padEnter = At(Key::kPadEnter);
    KeyPress mappedToReturn = Named(Key::kReturn);  // a key the player made Return
    KeyPress mappedToPadEnter = Named(Key::kPadEnter);
    const Toggle toggles[] = {
        {"alt+return", With(returnKey, kAlt), bax::HostKey::kFullScreen},
        {"alt+shift+return", With(returnKey, kAlt | kShift), bax::HostKey::kFullScreen},
        {"alt+keypad enter", With(padEnter, kAlt), bax::HostKey::kFullScreen},
        {"alt+a key mapped to return", With(mappedToReturn, kAlt), bax::HostKey::kFullScreen},
        {"alt+a key mapped to keypad enter", With(mappedToPadEnter, kAlt), bax::HostKey::kFullScreen},
        {"return", returnKey, bax::HostKey::kNone},
        {"keypad enter", padEnter, bax::HostKey::kNone},
        {"ctrl+return", With(returnKey, kCtrl), bax::HostKey::kNone},
        {"alt+space", At(Key::kSpace, kAlt), bax::HostKey::kNone},
        {"F12", Named(Key::kF12), bax::HostKey::kScreenshot},
        {"alt+F12", Named(Key::kF12, kAlt), bax::HostKey::kScreenshot},
        {"F11", Named(Key::kF11), bax::HostKey::kNone},
    };
    for (const Toggle& t : toggles) {
        EXPECT_EQ(bax::HostKeyOf(t.press), t.host) << t.what;
        // Only presses the host takes have to be silent; plain Return is kNone here and still owes
        // the machine its "\r".
        if (t.host != bax::HostKey::kNone) {
            EXPECT_EQ(bax::MachineKey(t.press), "") << t.what << " reached the game";
        }
    }
}

}  // namespace
