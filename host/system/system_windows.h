// SPDX-License-Identifier: GPL-2.0-or-later
// The pieces of the Windows system file that its tests look at.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bax::sys {

// Text in the machine's bytes: Shift-JIS for every character that has a
// Shift-JIS form, and "?" (no digit, so never part of a combination) for
// each one that has none.
std::string MachineBytes(std::wstring_view text);

// A command line as Windows hands it over, split as every Windows program
// splits it, without the program's name, each argument in the machine's bytes.
std::vector<std::string> ArgumentsFrom(const wchar_t* commandLine);

// The console's events, once CatchEndRequests has set this up: Ctrl+C and
// Ctrl+Break ask the run to end; so does closing the console, which then
// holds Windows back until the game has ended the run (Windows ends the
// process as soon as this returns). Nonzero for the events it takes.
int __stdcall OnConsoleEvent(unsigned long event);

// Between UTF-8, in which the host keeps paths and messages, and the
// wide characters of Windows' own calls.
std::wstring Wide(const std::string& text);
std::string Utf8(std::wstring_view text);

}  // namespace bax::sys
