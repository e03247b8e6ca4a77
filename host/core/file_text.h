// SPDX-License-Identifier: GPL-2.0-or-later
// A text file's bytes as the UTF-8 text they hold. Windows' Notepad saves
// "Unicode" as UTF-16 with a byte-order mark, and UTF-8 with one as often as
// without; a player's settings file is read the same whichever was chosen.
#pragma once

#include <string>
#include <string_view>

namespace bax {

// UTF-16 after its byte-order mark (FF FE little-endian, FE FF big-endian)
// is turned into UTF-8, a unit that is no character (half a surrogate pair,
// a last odd byte) into U+FFFD; a UTF-8 byte-order mark is left out; any
// other bytes are the text as they are.
std::string FileText(std::string_view bytes);

}  // namespace bax
