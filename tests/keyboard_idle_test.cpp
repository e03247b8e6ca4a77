// SPDX-License-Identifier: GPL-2.0-or-later
// The keyboard left alone: the game's polls go on, but the host gets longer
// to look, so that a player who thinks costs the processor nothing.

#include "pc98/keyboard.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Polls once with no key waiting and returns the host time it took.
double EmptyPoll(TestHost& host) {
    const double before = host.now;
    EXPECT_EQ(ReadKey(), "");
    return host.now - before;
}

TEST(Keyboard, AfterASecondAloneTheHostLooksForAQuarterOfASecond) {
    TestHost host;
    host.patience = 60;
    // The first second: a frame a poll.
    while (host.now < 1.0 - 1e-9) ASSERT_NEAR(EmptyPoll(host), 1.0 / 60.0, 1e-9) << host.now;
    for (int i = 0; i < 8; ++i) ASSERT_NEAR(EmptyPoll(host), 0.25, 1e-9);

    // A key comes while the host looks and is handed over from that look;
    // the keyboard is busy again and the next empty poll is a frame.
    host.script = {"x"};
    const double before = host.now;
    EXPECT_EQ(ReadKey(), "x");
    EXPECT_NEAR(host.now - before, 0.25, 1e-9);
    EXPECT_NEAR(EmptyPoll(host), 1.0 / 60.0, 1e-9);
}

TEST(Keyboard, ClearingTheKeysEndsTheQuiet) {
    TestHost host;
    host.patience = 60;
    while (host.now < 2.0) EmptyPoll(host);
    pc98::ClearKeys();
    EXPECT_NEAR(EmptyPoll(host), 1.0 / 60.0, 1e-9);
}

}  // namespace
