// SPDX-License-Identifier: GPL-2.0-or-later
// Why SDL's X11 driver could not open the display, and whether a try a
// moment later may. SDL gives no reason of its own there (its driver only
// finds that libX11 opened no display); what libxcb wrote on standard error
// meanwhile, and whether an X server takes connections where DISPLAY says,
// tell the cases apart.
#pragma once

#include "host/system/system.h"

#include <string>
#include <string_view>

namespace bax {

// How often the display is tried before bax gives up, and how long it waits
// after each failed try that may pass.
inline constexpr int kDisplayTries = 5;
int DisplayRetryMilliseconds(int failedTries);

struct XDisplayFailure {
    bool passing = false;  // a try a moment later may open the display
    std::string why;       // for the player's line
};

// `said`: the first line libxcb and libX11 wrote while SDL tried `display`;
// `server`: what takes connections there.
XDisplayFailure JudgeXDisplayFailure(std::string_view display, sys::XServer server, std::string_view said);

}  // namespace bax
