// SPDX-License-Identifier: GPL-2.0-or-later
// The screenshot key's file: the screen dot for dot, under a name that never
// replaces another, in the folder the player's desktop names for pictures.

#include "host/desktop/png_image.h"
#include "host/desktop/screenshot.h"
#include "host/system/system.h"
#include "pc98/screen.h"
#include "pc98/text.h"
#include "support/files.h"
#include "support/system.h"
#include "support/temp_folder.h"
#include "support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A set puts the names in order, since directory_iterator promises none. Only the folder's own
// level is listed, files and subfolders alike.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The dots come from the same screen state the saver reads, so call this with no drawing in
// between. Callers clear the top byte of a PNG's dots before comparing them with this result.
std::vector<std::uint32_t> Composed(const pc98::Screen& screen) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pc98::Compose(screen, pixels);
    return pixels;
}

// What the PNG at `path` holds, as 0xAARRGGBB.
std::vector<std::uint32_t> ReadBack(const std::string& path, int& width, int& height) {
    std::vector<std::uint32_t> pixels;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT's bare return does not compile in a function with a
    // result. After a failed read the caller still goes on with whatever the vector holds.
    EXPECT_TRUE(bax::ReadPngFile(path, width, height, pixels, error)) << path << ": " << error;
    return pixels;
}

class ScreenshotTest : public ::testing::Test {
protected:
    // Runs before each test, once the members below exist. Sixteen boxes 40 dots wide fill x from
    // 0 to 639: colour 15 covers 600 to 639.
    ScreenshotTest() {
        // Every colour of the palette in the graphics, text of both widths,
        // ordinary and reversed, over it and beside it.
        for (int colour = 0; colour < 16; ++colour) DrawBox(colour * 40, 0, colour * 40 + 39, 199, colour);
        MoveCursor(3, 5);
        SetTextColour(2);
        WriteText("BAX 1.00");
        MoveCursor(15, 34);
        SetTextColour(0);
        WriteText(FullWidthText(" 2 3 4 5"));
        MoveCursor(20, 70);
        SetTextColour(7 + 16);
        WriteText("\x81\x6D\x82\x61\x81\x6E");  // ［Ｂ］
    }

    TestHost host;
    // A reference and not a copy, so it shows what the constructor body draws after this member is
    // bound.
    const pc98::Screen& screen = pc98::TheScreen();
    TempFolder folder;
};

TEST_F(ScreenshotTest, HoldsTheComposedScreenDotForDot) {
    const std::string path = folder / "bax-0001.png";
    ASSERT_EQ(bax::SaveScreenshot(screen, folder.path().string()), "bax: screenshot saved as " + path);

    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = ReadBack(path, width, height);
    EXPECT_EQ(width, pc98::kWidth);
    EXPECT_EQ(height, pc98::kHeight);
    for (std::uint32_t& p : pixels) {
        // Checked before the next line clears the alpha byte. ASSERT ends the test at the first
        // bad dot, where EXPECT could print a message for every one.
        ASSERT_EQ(p >> 24, 0xFFu) << "a screenshot has no transparent dots";
        p &= 0xFFFFFF;
    }
    const std::vector<std::uint32_t> expected = Composed(screen);
    ASSERT_EQ(pixels.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure to one message, where EXPECT_EQ would print
    // elements of both vectors.
    EXPECT_TRUE(pixels == expected) << "the picture differs from the screen";
    // Not a blank picture that happens to match: all 16 colours are in it.
    EXPECT_EQ(std::set<std::uint32_t>(pixels.begin(), pixels.end()).size(), 16u);
}

TEST_F(ScreenshotTest, TakesTheFirstFreeNameAndNeverReplacesAFile) {
    struct Case {
        const char* what;
        std::vector<std::string> there;  // files in the folder beforehand
        std::vector<std::string> saves;  // the names of successive saves
    };
    // A name ending in a slash is made as a folder, any other as a file. In the gap case 1 and 3
    // are taken, so the first save gets 2 and the next skips 3 and gets 4. Names such as
    // bax-1.png, without the padding, take up no number.
    const Case cases[] = {
        {"an empty folder", {}, {"bax-0001.png", "bax-0002.png", "bax-0003.png"}},
        {"an earlier run's pictures", {"bax-0001.png", "bax-0002.png"}, {"bax-0003.png", "bax-0004.png"}},
        {"a gap left by a deleted picture",
         {"bax-0001.png", "bax-0003.png"},
         {"bax-0002.png", "bax-0004.png"}},
        {"other files of the folder", {"bax.png", "bax-1.png", "notes.txt"}, {"bax-0001.png"}},
        {"a folder of the same name", {"bax-0001.png/"}, {"bax-0002.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so that no number taken in one case shifts the names in
        // the next.
        TempFolder here;
        std::map<std::string, std::string> kept;
        for (const std::string& name : c.there) {
            if (name.ends_with('/')) {
                fs::create_directory(here / name);
            } else {
                Write(here / name, "an earlier file: " + name);
                kept[name] = Contents(here / name);
            }
        }
        // Each save sees the files of those before it, which is why the order of the expected
        // names matters.
        for (const std::string& name : c.saves)
            ASSERT_EQ(bax::SaveScreenshot(screen, here.path().string()),
                      "bax: screenshot saved as " + (here / name));
        for (const auto& [name, contents] : kept) EXPECT_EQ(Contents(here / name), contents) << name;
    }
    // After bax-9999.png the numbers go on with five digits.
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        // %04d pads to at least four digits and cuts nothing off: 7 gives bax-0007.png, and 10000
        // would give bax-10000.png.
        std::snprintf(name, sizeof name, "bax-%04d.png", n);
        Write(folder / name, "");
    }
    EXPECT_EQ(bax::SaveScreenshot(screen, folder.path().string()),
              "bax: screenshot saved as " + (folder / "bax-10000.png"));
}

TEST_F(ScreenshotTest, AFolderThatCannotBeWrittenGivesOneLineAndNoFile) {
    Write(folder / "a-file", "not a folder");
    fs::create_directory(folder / "read-only");
    // Without owner_write the folder can be listed and entered, but an ordinary user can create
    // nothing in it.
    fs::permissions(folder / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        std::string where;
        bool skip;  // where a read-only folder takes new files all the same
    };
    const Case cases[] = {
        {folder / "missing", false},
        {folder / "missing/deeper", false},
        {folder / "a-file", false},
        {folder / "read-only", !ReadOnlyFoldersRefuseFiles()},
    };
    for (const Case& c : cases) {
        if (c.skip) continue;
        SCOPED_TRACE(c.where);
        const std::string line = bax::SaveScreenshot(screen, c.where);
        EXPECT_TRUE(line.starts_with("bax: cannot save a screenshot in " + c.where + " (")) << line;
        // The reason is the system's, as it gives it for the picture's name.
        const std::string why = bax::sys::CreateNewFile(bax::sys::PathIn(c.where, "bax-0001.png")).why;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(line, "bax: cannot save a screenshot in " + c.where + " (" + why + ")");
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    // Also shows that the missing folders were not created on the way to the error.
    EXPECT_EQ(Names(folder.path()), (std::set<std::string>{"a-file", "read-only"}));
    // Names looks at the top level only, so the inside of this folder needs its own check.
    EXPECT_TRUE(fs::is_empty(folder / "read-only"));
}

TEST_F(ScreenshotTest, TheKeySavesTheMachinesScreenAndSaysWhere) {
    TempFolder home;
    {
        // The temporary strings behind these c_str() pointers live only until the end of this
        // declaration.
        const Environment environment{{"XDG_PICTURES_DIR", folder.path().string().c_str()},
                                      {"HOME", home.path().string().c_str()},
                                      {"XDG_CONFIG_HOME", nullptr}};
        // Two presses in a row show that the key, too, moves on to the next free number.
        for (const char* name : {"bax-0001.png", "bax-0002.png"}) {
            testing::internal::CaptureStderr();
            bax::TakeScreenshot(Variables());
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "bax: screenshot saved as " + (folder / name) + "\n");
        }
    }
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = ReadBack(folder / "bax-0001.png", width, height);
    for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
    EXPECT_TRUE(pixels == Composed(screen));

    // No pictures folder, and the current folder gone from under the game:
    // one warning line, and the game goes on.
    const fs::path here = fs::current_path();
    {
        const Environment environment{{"XDG_PICTURES_DIR", nullptr},
                                      {"HOME", home.path().string().c_str()},
                                      {"XDG_CONFIG_HOME", nullptr}};
        TempFolder gone;
        // The order matters: the process enters the folder first and then removes it, which leaves
        // it with a current folder that no longer exists.
        fs::current_path(gone.path());
        fs::remove(gone.path());
        testing::internal::CaptureStderr();
        bax::TakeScreenshot(Variables());
        const std::string said = testing::internal::GetCapturedStderr();
        // Goes back before the checks, so that whatever runs next has a valid current folder even
        // if they fail.
        fs::current_path(here);
        EXPECT_TRUE(said.starts_with("bax: cannot save a screenshot in ")) << said;
        // The first newline must be the last character, which means exactly one line. With empty
        // output both sides would be npos and agree; the starts_with check above catches that
        // case.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    // Covers both halves of the test: neither the saves to the named folder nor the failed one
    // left anything in the home folder.
    EXPECT_TRUE(fs::is_empty(home.path()));
}

}  // namespace
