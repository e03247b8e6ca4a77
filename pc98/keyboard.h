// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard: keys wait in order until the game reads them, one at a time.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace pc98 {

// The cursor keys give a zero byte followed by a code; no other key does.
inline const std::string kKeyUp{'\0', 72};
inline const std::string kKeyDown{'\0', 80};
inline const std::string kKeyLeft{'\0', 75};
inline const std::string kKeyRight{'\0', 77};

// Called by the host for every key press and every repeat of a held key.
// An empty string is no key and is dropped.
void PushKey(std::string_view key);

// Drops every waiting key.
void ClearKeys();

// How many keys wait to be read: a host that handed them over can tell
// which of them the game has taken.
std::size_t KeysWaiting();

// Whether the game is inside a key poll that found no key and handed the
// thread to the host: then the game holds nothing but its variables, and a
// host that saves the run can take it there.
bool KeyPollWaiting();

// Everything the keyboard holds, for a host that saves the machine.
struct KeyboardState {
    std::deque<std::string> waiting;
    bool quiet = false;     // the last polls found nothing
    double quietSince = 0;  // host time of the first of them
    bool polling = false;   // KeyPollWaiting
};
KeyboardState SavedKeyboard();
void RestoreKeyboard(const KeyboardState& state);

}  // namespace pc98

// The next waiting key, or "" when there is none. Never waits for a key; when
// none is waiting the host may take up to one frame to look for one, or a
// quarter of a second once the keyboard has been left alone for a second.
std::string ReadKey();
