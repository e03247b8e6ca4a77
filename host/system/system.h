// SPDX-License-Identifier: GPL-2.0-or-later
// What the host asks of the operating system, where each system answers in
// its own way: system_posix.cpp for Linux and its kin (and a browser, whose
// C library is POSIX's), system_windows.cpp for Windows. The build compiles
// the one of the system it builds for.
#pragma once

#include "pc98/time_of_day.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bax::sys {

// Looks an environment variable up; null when it is not set. The same type
// as the host core's Lookup, so that one made in main serves both.
using Lookup = std::function<const char*(const char*)>;

// Marks a text of the host's catalogue (po/bax.pot) that the seam hands
// over in English, for the host to translate where it shows it (texts.h).
constexpr const char* N_(const char* text) { return text; }

// --- The run ---------------------------------------------------------------

// Readies standard error for the player (on Windows the console of the
// program that started bax, if any) and returns the command line's
// arguments after the program's name, in the machine's bytes.
std::vector<std::string> StartProgram(int argc, char* argv[]);

// Says why the run cannot go on: one line on standard error, and where no
// one would see that (a Windows program started from the desktop), in a
// message box as well.
void ReportFailure(const std::string& line);

// Writes UTF-8 text to standard output or standard error and flushes it;
// false when it cannot be written. A Windows console is handed it as
// UTF-16, so that it shows every character whatever its code page; a file
// or a pipe gets the UTF-8 bytes on every system.
bool WriteText(std::FILE* stream, std::string_view text);

// One line for the player on standard error.
inline void WriteLine(const std::string& line) { WriteText(stderr, line + "\n"); }

// The requests from outside the window to end the run, caught from now on:
// a hang-up of the terminal (unless it is ignored, as nohup does), or
// Windows' Ctrl+C, Ctrl+Break and closing of the console.
void CatchEndRequests();
// Whether one has come; the host ends the run then as a closed window does.
bool EndRequested();

// What the libraries below SDL write straight to standard error while the
// display is being opened (libX11 prints "Authorization required, ..." by
// itself when a server refuses the connection). Held back, it becomes part
// of bax's one line when no display opens, and goes out unchanged when one
// does. Windows' libraries print nothing there, and nothing is held.
class HeldStderr {
public:
    HeldStderr();
    HeldStderr(const HeldStderr&) = delete;
    HeldStderr& operator=(const HeldStderr&) = delete;
    ~HeldStderr() { Release(); }

    // Gives standard error back; what was written to it meanwhile.
    std::string Release();

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

// The video drivers for SDL to try, in order, when the player names none;
// null for SDL's own choice. On Linux Wayland cannot be reached without
// XDG_RUNTIME_DIR (or an absolute WAYLAND_DISPLAY), and its library says so
// on stderr before SDL moves on: it is left out then, so that a missing
// display is one line.
const char* VideoDriversToTry(const Lookup& lookup);

// Whether an X server takes connections where a DISPLAY value says, for
// the reason a display could not be opened: kListening when its socket on
// this machine (":N", "unix:N") takes a connection, kNone when nothing
// does, kUnknown for a display on another machine, a value that names no
// display, and on Windows, which has no X.
enum class XServer { kListening, kNone, kUnknown };
XServer LookForXServer(const char* display);

// Keeps the sound libraries' own complaints about a missing sound card off
// standard error, where SDL's one reason is enough. Called once SDL's audio
// is up.
void QuietSoundLibraries();

// --- Help and language -------------------------------------------------------

// The program's name and where its fuller help is, as the player knows them
// on this system: bax and its manual page on Linux, bax.exe and the
// README.txt beside it on Windows (`more` in English, for the catalogue).
struct HelpNames {
    const char* program;
    const char* more;
};
HelpNames HelpWords();

// The languages the player's system asks for, the most wanted first, as
// its tags ("ja_JP.UTF-8", "ja-JP"). On Linux as gettext reads them:
// LANGUAGE's list, then the first set of LC_ALL, LC_MESSAGES and LANG, and
// nothing when that is the C locale (which LANGUAGE does not outweigh).
// On Windows the user's languages for programs' texts, in their order.
std::vector<std::string> UserLanguages(const Lookup& lookup);

// --- Time --------------------------------------------------------------------

// The time of day from the system's clock, for the machine's calendar clock.
pc98::TimeOfDay LocalTimeOfDay();

// A clock that never steps back, in nanoseconds (on Linux CLOCK_MONOTONIC,
// which other programs can read too).
std::int64_t MonotonicNanoseconds();

// --- Files and folders -------------------------------------------------------

// A file written a whole line at a time from any thread, without allocating.
class LineFile {
public:
    // Creates the file, or empties it; false when it cannot be written.
    bool Open(const char* path);
    // An observer, for the tests: whether a file was opened (one never
    // opened writes nowhere, not even to standard input).
    bool IsOpen() const { return handle_ >= 0; }
    void Write(const char* text, std::size_t size) const;

private:
    int handle_ = -1;
};

// The folder for screenshots. On Linux the first of these that is an
// existing folder:
//   $XDG_PICTURES_DIR,
//   XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs),
//   ~/Pictures;
// on Windows the user's Pictures folder; the current folder when there is none.
std::string PicturesFolder(const Lookup& lookup);

// The folder of bax's settings file: $XDG_CONFIG_HOME/bax (~/.config/bax) on
// Linux, bax in the user's roaming application data on Windows. Empty when
// the system names no such place.
std::string SettingsFolder(const Lookup& lookup);

// `folder` as an absolute path, from the current folder when it is relative.
std::string AbsoluteFolder(const std::string& folder);

// A path as the host keeps it (its bytes on Linux, UTF-8 on Windows), for
// the standard library's files.
std::filesystem::path FilePath(const std::string& path);

// The path of `name` in `folder`.
std::string PathIn(const std::string& folder, const std::string& name);

// A file made for writing only if nothing has its name yet, so that two
// writers can never get the same one.
struct NewFile {
    std::FILE* file = nullptr;  // open for binary writing, when made
    bool taken = false;         // not made: the name is in use
    std::string why;            // not made for another reason: which
};
NewFile CreateNewFile(const std::string& path);

void RemoveFile(const std::string& path);

}  // namespace bax::sys
