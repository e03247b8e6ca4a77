// SPDX-License-Identifier: GPL-2.0-or-later
// The trace: one line an event, with the clock's nanoseconds, and a sound
// only where it starts after silence, as the benchmark reads them.

#include "host/core/trace.h"
#include "host/desktop/trace_file.h"
#include "support/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(Trace, EachEventALineAndASoundWhereItStartsAfterSilence) {
    const TempFolder folder;
    const std::string path = folder / "trace";
    // Nothing is written before the trace starts.
    bax::trace::Key();
    ASSERT_TRUE(bax::StartTraceFile(path.c_str()));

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
    bax::trace::Tone();
    bax::trace::Frame();
    bax::trace::Hold();
    bax::trace::Stop();
    bax::trace::Key();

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
    EXPECT_EQ(events, "key sound sound tone frame hold ");
}

TEST(Trace, AFileThatCannotBeMadeIsNoTrace) {
    const TempFolder folder;
    EXPECT_FALSE(bax::StartTraceFile((folder / "missing/trace").c_str()));
}

}  // namespace
