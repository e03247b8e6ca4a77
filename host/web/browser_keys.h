// SPDX-License-Identifier: GPL-2.0-or-later
// A browser's key events in the host core's terms: KeyboardEvent.code gives
// the key's place ("KeyA", "Numpad8"), KeyboardEvent.key what the layout
// calls it ("ArrowUp", "Escape").
#pragma once

#include "host/core/key_table.h"

#include <string_view>

namespace bax {

struct BrowserKey {
    std::string_view code;
    std::string_view key;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;   // Alt, and AltGr too: the machine's GRPH
    bool meta = false;  // the Windows or Command key
    bool capsLock = false;
};

KeyPress BrowserKeyPress(const BrowserKey& key);

// The page never scrolls, moves the focus or goes back for these keys, so
// they are held back from the browser even when they bring the game nothing.
bool IsPageMovingKey(const BrowserKey& key);

}  // namespace bax
