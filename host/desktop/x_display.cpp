// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/x_display.h"

#include "host/core/texts.h"

#include <algorithm>

namespace bax {

int DisplayRetryMilliseconds(int failedTries) {
    // 100, 200, 400 and 800 ms: an X server resetting, or a client leaving
    // a full one, is done well within that.
    return 100 << std::min(std::max(failedTries - 1, 0), 3);
}

XDisplayFailure JudgeXDisplayFailure(std::string_view display, sys::XServer server, std::string_view said) {
    const std::string at(display);
    // The X server's refusal, which libxcb writes out as the server gave it:
    // only a full server may take the next try.
    if (!said.empty())
        return {said.find("Maximum number of clients") != std::string_view::npos, std::string(said)};
    switch (server) {
        case sys::XServer::kNone: return {false, Fill(_("no X server is at {display}"), {{"display", at}})};
        case sys::XServer::kListening:
            // As one does when it resets as its last client leaves, or when
            // it gives up on a connection that took too long to set up.
            return {true, Fill(_("the X server at {display} closed the connection before it was set up"),
                               {{"display", at}})};
        case sys::XServer::kUnknown: break;
    }
    return {true,
            Fill(_("the X server at {display} could not be reached, or closed the connection before it was "
                   "set up"),
                 {{"display", at}})};
}

}  // namespace bax
