// SPDX-License-Identifier: GPL-2.0-or-later
// Why an X display did not open, as the player reads it, and whether bax
// tries it again (host/desktop/x_display.cpp).
#include "host/desktop/x_display.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using bax::sys::XServer;

TEST(XDisplayFailure, OnlyAFailureThatMayPassIsTriedAgain) {
    const struct {
        const char* what;
        XServer server;
        const char* said;
        bool passing;
        const char* why;
    } cases[] = {
        {"nothing listens", XServer::kNone, "", false, "no X server is at :7"},
        // The server hung up before the connection was set up, as one does
        // when it resets as its last client leaves.
        {"hung up", XServer::kListening, "", true,
         "the X server at :7 closed the connection before it was set up"},
        {"elsewhere", XServer::kUnknown, "", true,
         "the X server at :7 could not be reached, or closed the connection before it was set up"},
        // The server's own refusal, as libxcb writes it out.
        {"full", XServer::kListening, "Maximum number of clients reached", true,
         "Maximum number of clients reached"},
        {"no authorisation", XServer::kListening,
         "Authorization required, but no authorization protocol specified", false,
         "Authorization required, but no authorization protocol specified"},
        {"refused elsewhere", XServer::kUnknown, "Invalid MIT-MAGIC-COOKIE-1 key", false,
         "Invalid MIT-MAGIC-COOKIE-1 key"},
    };
    for (const auto& c : cases) {
        const bax::XDisplayFailure failure = bax::JudgeXDisplayFailure(":7", c.server, c.said);
        EXPECT_EQ(failure.passing, c.passing) << c.what;
        EXPECT_EQ(failure.why, c.why) << c.what;
    }
}

}  // namespace
