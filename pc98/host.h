// SPDX-License-Identifier: GPL-2.0-or-later
// The machine's link to whatever computer is standing in for the PC-9801.
//
// The game runs on one thread from start to end. Whenever the machine would
// sit still (a key poll that finds nothing, a full tone queue, the slow DATA
// reads of the title) it hands the thread to the host, which shows the screen,
// collects keys and keeps time. Nothing here knows about a window system.
#pragma once

#include "pc98/time_of_day.h"

#include <string_view>

namespace pc98 {

class Host {
public:
    virtual ~Host() = default;

    // Seconds on a steady clock; only differences matter.
    virtual double Now() = 0;

    // The local time of day, as the machine's calendar clock reports it.
    virtual TimeOfDay Clock() = 0;

    // Handles pending events and shows the screen if it changed, then waits
    // for the next event but no later than `deadline` (a value of Now()).
    // May return early; callers that need the full wait call it again.
    virtual void Wait(double deadline) = 0;

    // The game has ended and the run is about to go back to DOS, the screen
    // still as the game left it: a host may show it once more, or hold it
    // for the player, before the end goes on as it always does.
    virtual void Ending() {}

    // The machine's error report, one line without its line end, as it goes
    // to standard error just before the run ends: a host whose player never
    // sees standard error shows it too.
    virtual void Reported(std::string_view line) { (void)line; }

    // The run is over: release the host and leave with this status.
    [[noreturn]] virtual void Exit(int status) = 0;
};

// The host in charge; set once before the game starts.
void AttachHost(Host& host);
Host& CurrentHost();

}  // namespace pc98
