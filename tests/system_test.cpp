// SPDX-License-Identifier: GPL-2.0-or-later
// What the host's system seam promises on every system: files made only where
// none is, paths, the trace's line file and the clocks.

#include "host/system/system.h"
#include "support/files.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(NewFile, MadeOnlyWhereNoneIs) {
    TempFolder folder;
    const std::string path = folder / "shot.png";
    const bax::sys::NewFile made = bax::sys::CreateNewFile(path);
    ASSERT_NE(made.file, nullptr) << made.why;
    EXPECT_FALSE(made.taken);
    std::fputs("first", made.file);
    ASSERT_EQ(std::fclose(made.file), 0);

    // A file or a folder under the name: taken, and left as it was.
    fs::create_directory(folder / "a-folder");
    for (const std::string& taken : {path, folder / "a-folder"}) {
        SCOPED_TRACE(taken);
        const bax::sys::NewFile again = bax::sys::CreateNewFile(taken);
        EXPECT_EQ(again.file, nullptr);
        EXPECT_TRUE(again.taken);
    }
    EXPECT_EQ(Contents(path), "first");
    EXPECT_TRUE(fs::is_directory(folder / "a-folder"));

    // No such folder: not taken, and the reason in words on one line.
    const bax::sys::NewFile nowhere = bax::sys::CreateNewFile(folder / "missing/shot.png");
    EXPECT_EQ(nowhere.file, nullptr);
    EXPECT_FALSE(nowhere.taken);
    EXPECT_FALSE(nowhere.why.empty());
    EXPECT_EQ(nowhere.why.find('\n'), std::string::npos) << nowhere.why;

    bax::sys::RemoveFile(path);
    EXPECT_FALSE(fs::exists(path));
}

TEST(Paths, NamesInAFolderFromTheCurrentOne) {
    TempFolder folder;
    const fs::path here = fs::current_path();
    fs::current_path(folder.path());
    const std::string current = bax::sys::AbsoluteFolder(".");
    const std::string relative = bax::sys::AbsoluteFolder("sub");
    fs::current_path(here);

    EXPECT_TRUE(fs::path(current).is_absolute()) << current;
    EXPECT_TRUE(fs::equivalent(current, folder.path())) << current;
    EXPECT_EQ(fs::path(relative), fs::path(current) / "sub");
    const std::string absolute = folder.path().string();
    EXPECT_TRUE(fs::equivalent(bax::sys::AbsoluteFolder(absolute), folder.path()));

    // One separator between folder and name, whether the folder ends in one or not.
    const std::string inside = bax::sys::PathIn(absolute, "bax-0001.png");
    EXPECT_EQ(fs::path(inside), folder.path() / "bax-0001.png");
    EXPECT_EQ(bax::sys::PathIn(bax::sys::PathIn(absolute, ""), "bax-0001.png"), inside);
}

TEST(LineFile, EmptiedWhenOpenedAndWrittenLineByLine) {
    TempFolder folder;
    const std::string path = folder / "trace";
    Write(path, "what a run before left\n");
    {
        bax::sys::LineFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        EXPECT_TRUE(file.IsOpen());
        file.Write("key 1\n", 6);
        file.Write("sound 2\n", 8);
    }
    EXPECT_EQ(Contents(path), "key 1\nsound 2\n");

    // Never opened, it is no file: not even the program's first, standard input.
    EXPECT_FALSE(bax::sys::LineFile().IsOpen());
    bax::sys::LineFile nowhere;
    EXPECT_FALSE(nowhere.Open((folder / "missing/trace").c_str()));
    EXPECT_FALSE(nowhere.IsOpen());
    nowhere.Write("lost\n", 5);  // no file, no harm
}

TEST(Clocks, TheTimeOfDayAndAClockThatNeverStepsBack) {
    // The local time as the C library has it, read on either side.
    const auto seconds = [](const pc98::TimeOfDay& t) { return (t.hours * 60 + t.minutes) * 60 + t.seconds; };
    const auto library = [] {
        // The precise clock, as the host reads it: time() may lag it by a
        // tick of the kernel's, and a second may turn in between.
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        const std::tm* local = std::localtime(&now);
        return (local->tm_hour * 60 + local->tm_min) * 60 + local->tm_sec;
    };
    const int before = library();
    const pc98::TimeOfDay day = bax::sys::LocalTimeOfDay();
    const int after = library();
    EXPECT_GE(day.hundredths, 0);
    EXPECT_LE(day.hundredths, 99);
    EXPECT_LE(day.seconds, 59);
    // Around midnight the day may turn between the readings.
    if (before <= after) {
        EXPECT_GE(seconds(day), before);
        EXPECT_LE(seconds(day), after);
    }

    // The hundredths are the clock's, read away from the turn of a second:
    // tried until a reading falls well inside one, however long that takes
    // a busy machine.
    bool compared = false;
    for (int tries = 0; tries < 2000 && !compared; ++tries) {
        using namespace std::chrono;
        const auto millisecond = [](system_clock::time_point when) {
            return duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
        };
        const auto early = system_clock::now();
        const pc98::TimeOfDay now = bax::sys::LocalTimeOfDay();
        const auto late = system_clock::now();
        if (millisecond(early) < 200 || millisecond(late) < millisecond(early)) {
            std::this_thread::sleep_for(milliseconds(50));
            continue;
        }
        EXPECT_GE(now.hundredths, millisecond(early) / 10);
        EXPECT_LE(now.hundredths, millisecond(late) / 10);
        compared = true;
    }
    EXPECT_TRUE(compared) << "no reading fell inside a second";

    const std::int64_t first = bax::sys::MonotonicNanoseconds();
    const auto wall = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - wall < std::chrono::milliseconds(20)) {
    }
    const std::int64_t second = bax::sys::MonotonicNanoseconds();
    EXPECT_GE(second - first, 15'000'000);
    EXPECT_LT(second - first, 5'000'000'000);
}

}  // namespace
