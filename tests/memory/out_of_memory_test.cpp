// SPDX-License-Identifier: GPL-2.0-or-later
// No memory for the lock picture. This program replaces the global operator
// new with one that can be told to refuse a single request of a given size,
// so that the title's picture buffer (3983 32-bit values) can be made to fail
// as it would on a machine whose memory is full. It is a program of its own
// so that no other test runs with the replacement.
#include <gtest/gtest.h>

#include "game/lock.h"
#include "pc98/data.h"
#include "pc98/end.h"
#include "pc98/keyboard.h"
#include "pc98/screen.h"
#include "pc98/tones.h"
#include "support/refused_allocation.h"
#include "support/test_host.h"

#include <cstdint>

namespace {

constexpr std::size_t kPictureBytes = 3983 * sizeof(std::int32_t);
const std::string kReport = "メモリが足りません(ERR=7)\n";

TEST(OutOfMemory, TheRefusalHitsOnlyTheSizeAskedForAndOnlyOnce) {
    // Called by name, as a new-expression may be optimised away.
    RefuseNextAllocation(kPictureBytes);
    EXPECT_NO_THROW(::operator delete(::operator new(kPictureBytes - 1)));
    EXPECT_THROW(::operator delete(::operator new(kPictureBytes)), std::bad_alloc);
    EXPECT_NO_THROW(::operator delete(::operator new(kPictureBytes)));
}

TEST(OutOfMemory, NoRoomForThePictureEndsTheRunWithTheReport) {
    const struct {
        const char* what;
        std::vector<std::string> arguments;
    } cases[] = {
        {"a random lock, clicking", {}},
        {"the lock of the command line, silent", {"1234"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost host;
        host.script = {pc98::kKeyDown};
        testing::internal::CaptureStderr();
        RefuseNextAllocation(kPictureBytes);
        const int status = RunUntilEnd([&] { RunProgram(c.arguments); });
        const bool hit = RefusalMade();
        RefuseNextAllocation(0);
        const std::string report = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(hit) << "the picture buffer was never asked for";
        EXPECT_EQ(status, pc98::kErrorStatus);
        EXPECT_NE(status, 0);
        EXPECT_EQ(report, kReport) << "one line, the machine's report";
        // The title never showed, and no key was read.
        EXPECT_EQ(pc98::TheScreen().At(12, 37).code, ' ');
        EXPECT_EQ(host.script.size(), 1u);
        EXPECT_EQ(pc98::TheBeeper().Waiting(), 0);
    }
}

TEST(OutOfMemory, WithTheMemoryThereTheSameRunGoesOn) {
    // The control: nothing refused, and the title reads its picture.
    TestHost host;
    host.patience = 0.5;
    testing::internal::CaptureStderr();
    const std::vector<std::string> arguments = {"1234"};
    EXPECT_THROW(RunProgram(arguments), OutOfKeys);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(pc98::TheScreen().At(15, 34).code, 0x8251) << "the first dial shows 2";
}

}  // namespace
