// SPDX-License-Identifier: GPL-2.0-or-later
// What the machine's keyboard would have sent for a key pressed in a browser.
// The same keys as on the desktop, read from the browser's key events.
#pragma once

#include <string>
#include <string_view>

namespace bax {

// One keydown as the browser reports it: `code` names the key's place on
// the keyboard ("KeyA", "Numpad8"), `key` what the layout makes of it
// ("a", "ArrowUp", "Escape").
struct BrowserKey {
    std::string_view code;
    std::string_view key;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;       // Alt, and AltGr too: the machine's GRPH
    bool meta = false;      // the Windows or Command key
    bool capsLock = false;
};

// The machine's key string for one press (or repeat): one byte for most
// keys, a zero byte and a code for the extended keys, "" for a key the
// machine would not have seen.
std::string MachineKey(const BrowserKey& key);

// The page never scrolls, moves the focus or goes back for these keys, so
// they are held back from the browser even when they bring the game nothing.
bool IsPageMovingKey(const BrowserKey& key);

}  // namespace bax
