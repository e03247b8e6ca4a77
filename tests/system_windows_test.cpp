// SPDX-License-Identifier: GPL-2.0-or-later
// The host's system on Windows: the command line in the machine's bytes, the
// folders Windows names, error reports, and the console's events.

#include "host/desktop/settings_file.h"
#include "host/system/system.h"
#include "host/system/system_windows.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const bax::Lookup kNoVariables = [](const char*) -> const char* { return nullptr; };

TEST(MachineBytes, ShiftJisWhereThereIsAFormAndNoDigitWhereNot) {
    struct Case {
        const char* what;
        std::wstring text;
        std::string bytes;
    };
    const Case cases[] = {
        {"digits", L"1234", "1234"},
        {"ASCII", L"a-Z ~", "a-Z ~"},
        {"full-width digits", L"\uFF11\uFF12", "\x82\x50\x82\x51"},
        {"kana and kanji", L"\u30A2\u6F22", "\x83\x41\x8A\xBF"},
        {"half-width kana", L"\uFF71", "\xB1"},
        {"the yen sign of the code page", L"\u00A5", "?"},
        // Windows' best fit would make these digits.
        {"superscript one", L"\u00B9", "?"},
        {"a digit of another script", L"\u0663", "?"},
        {"Latin letters outside Shift-JIS", L"\u00E9\u00DF", "??"},
        {"a character beyond 16 bits", L"\U0001F512", "?"},
        {"a lone surrogate", std::wstring(1, wchar_t(0xD800)) + L"1", "?1"},
        {"nothing", L"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bax::sys::MachineBytes(c.text), c.bytes);
    }
}

TEST(ArgumentsFrom, SplitAsWindowsSplitsThemWithoutTheProgram) {
    struct Case {
        const wchar_t* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {L"bax.exe 1234", {"1234"}},
        {L"bax.exe", {}},
        {L"\"C:\\Program Files\\bax\\bax.exe\" 12 34", {"12", "34"}},
        {L"bax.exe   12    34  ", {"12", "34"}},
        {L"bax.exe \"1 2\" 3", {"1 2", "3"}},
        {L"bax.exe \uFF11\uFF12\uFF13\uFF14", {"\x82\x50\x82\x51\x82\x52\x82\x53"}},
        {L"bax.exe \u00B9234", {"?234"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bax::sys::Utf8(c.line));
        EXPECT_EQ(bax::sys::ArgumentsFrom(c.line), c.arguments);
    }
}

TEST(KnownFolders, PicturesAndTheSettingsInTheUsersOwnFolders) {
    const std::string pictures = bax::sys::PicturesFolder(kNoVariables);
    EXPECT_TRUE(fs::path(pictures).is_absolute()) << pictures;
    EXPECT_TRUE(fs::is_directory(pictures)) << pictures;

    // The settings in bax's folder of the roaming application data, which
    // the game never makes itself.
    const fs::path settings = bax::sys::SettingsFolder(kNoVariables);
    EXPECT_EQ(settings.filename(), "bax") << settings;
    EXPECT_TRUE(fs::is_directory(settings.parent_path())) << settings;
    EXPECT_NE(settings.parent_path(), fs::path(pictures));
}

TEST(Text, Utf8AndWideBothWays) {
    for (const std::string text : {"", "bax", "C:\\Users\\J\xC3\xBCrgen\\Pictures", "\xE9\x8D\xB5"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(bax::sys::Utf8(bax::sys::Wide(text)), text);
    }
    EXPECT_EQ(bax::sys::Wide("J\xC3\xBCrgen"), L"J\u00FCrgen");
}

// The host keeps paths in UTF-8; the settings file of a user whose name is
// no ASCII is read all the same.
TEST(FilePath, UTF8PathsReachWindowsFiles) {
    TempFolder folder;
    const fs::path home = folder.path() / L"J\u00FCrgen \u5C71\u7530";
    fs::create_directories(home);
    std::ofstream(home / L"bax.conf", std::ios::binary) << "scale = 3\n";
    const std::string path = bax::sys::PathIn(bax::sys::Utf8(home.wstring()), "bax.conf");
    EXPECT_EQ(bax::sys::FilePath(path), home / L"bax.conf");
    std::vector<std::string> warnings;
    const std::optional<bax::SettingsFile> file = bax::LoadSettingsFile(path, warnings);
    ASSERT_TRUE(file.has_value()) << testing::PrintToString(warnings);
    EXPECT_EQ(file->text, "scale = 3\n");
    EXPECT_EQ(bax::ReadSettings(kNoVariables, file, warnings).scale, 3);
    EXPECT_TRUE(warnings.empty()) << testing::PrintToString(warnings);
}

// Started with a standard error that leads somewhere (here, the test's), a
// failure is written there, with no message box to wait for a click.
TEST(ReportFailure, GoesToAGivenStandardError) {
    bax::sys::StartProgram(0, nullptr);
    testing::internal::CaptureStderr();
    bax::sys::ReportFailure("bax: no display could be opened (none)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bax: no display could be opened (none)\n");
}

// The console's events: Ctrl+C and Ctrl+Break ask the run to end, and a
// closing console is held open until the game has ended it. (Wine's console
// sends no Ctrl+Break or close; the real program's Ctrl+C is tested under
// Wine, in the console of the program that started it.)
TEST(EndRequests, TheConsolesEvents) {
    EXPECT_FALSE(bax::sys::OnConsoleEvent(CTRL_LOGOFF_EVENT));
    EXPECT_FALSE(bax::sys::EndRequested());
    EXPECT_TRUE(bax::sys::OnConsoleEvent(CTRL_BREAK_EVENT));
    EXPECT_TRUE(bax::sys::EndRequested());
    EXPECT_TRUE(bax::sys::OnConsoleEvent(CTRL_C_EVENT));

    // Left behind, as Windows would leave it, until the test program ends.
    auto returned = std::make_shared<std::atomic<bool>>(false);
    std::thread([returned] {
        bax::sys::OnConsoleEvent(CTRL_CLOSE_EVENT);
        *returned = true;
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(*returned) << "the console closed before the game ended the run";
    EXPECT_TRUE(bax::sys::EndRequested());
}

}  // namespace
