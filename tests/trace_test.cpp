// SPDX-License-Identifier: GPL-2.0-or-later
// BAX_TRACE: one line an event, with the clock's nanoseconds, and a sound
// only where it starts after silence, as the benchmark reads them.

#include "host/trace.h"
#include "support/files.h"
#include "support/system.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The trace file is opened as the program starts, so the events are made
// in a run of the tests of its own, started with BAX_TRACE set.
void MakeEvents() {
    const std::vector<std::int16_t> silence(512, 0);
    // A tone that starts late in its buffer.
    const std::vector<std::int16_t> tone = [] {
        std::vector<std::int16_t> samples(512, 0);
        samples[300] = 6000;
        return samples;
    }();
    bax::trace::Key();
    for (const auto* buffer : {&silence, &tone, &tone, &silence, &silence, &tone, &silence})
        bax::trace::Sound(*buffer);
    bax::trace::Frame();
    std::_Exit(0);
}

// The trace file is opened as the program starts, so these run their child
// afresh ("threadsafe"): it runs the test again from the top, folder and all,
// and its _Exit would leave that folder behind.
void LeaveNoFolder(const TempFolder& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder.path(), ignored);
}

TEST(TraceDeathTest, EachEventALineAndASoundWhereItStartsAfterSilence) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TempFolder folder;
    const std::string path = folder / "trace";
    {
        const Environment environment{{"BAX_TRACE", path.c_str()}};
        EXPECT_EXIT((LeaveNoFolder(folder), MakeEvents()), testing::ExitedWithCode(0), "");
    }
    std::istringstream lines(Contents(path));
    std::string events;
    long long last = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string event;
        long long nanoseconds = -1;
        words >> event >> nanoseconds;
        EXPECT_TRUE(words.eof() && nanoseconds >= last) << line;
        last = nanoseconds;
        events += event + " ";
    }
    EXPECT_EQ(events, "key sound sound frame ");
}

// Said as the program starts: nothing for an empty name, one line for a
// file that cannot be written (and the game goes on without a trace).
TEST(TraceDeathTest, AnEmptyNameIsNoTraceAndAFileThatCannotBeMadeOneLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TempFolder folder;
    const std::string missing = folder / "missing/trace";
    const struct {
        std::string name;
        std::string said;  // what stderr holds, as a pattern
    } cases[] = {
        {"", "^$"},
        // The name is left out of the pattern: a Windows path is full of backslashes.
        {missing, "^bax: BAX_TRACE=\".*\" cannot be written; no trace\r?\n$"},
    };
    for (const auto& c : cases) {
        const Environment environment{{"BAX_TRACE", c.name.c_str()}};
        EXPECT_EXIT((LeaveNoFolder(folder), std::_Exit(0)), testing::ExitedWithCode(0), c.said) << c.name;
    }
}

}  // namespace
