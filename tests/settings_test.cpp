// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file and the BAX_ variables: what is taken, what is refused
// with a warning, and which wins.

#include "host/core/texts.h"
#include "host/desktop/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Runs settings through ReadSettings from variables, from a file's text or from both, and compares
// the settings and the exact warnings that come out. Read and ReadWithFile stand in for the
// environment with a map, so the real one has no part in these results, and they return both
// outputs together as a Result. With builds the expected settings as the defaults plus a change,
// so comparing whole objects also catches a field changed by mistake. Two tests go to the disk:
// one for LoadSettingsFile and its limits, one to hold the example file to the program's own list
// of settings and their defaults.
struct Result {
    bax::Settings settings;
    std::vector<std::string> warnings;
};

// No file is given, so a value that is not the default came from the map. Warnings are appended to
// the Result's own list, which starts empty at each call.
Result Read(const std::map<std::string, std::string>& environment) {
    Result result;
    result.settings = bax::ReadSettings(
        [&](const char* name) -> const char* {
            // An unset variable is null and one set to nothing is "", and the tests need the two
            // kept apart. The pointer leads into the caller's map, which outlives the call to
            // ReadSettings.
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        },
        std::nullopt, result.warnings);
    return result;
}

// These defaults are what the later tests fall back on: a refused scale, for one, is expected to
// leave 2.
TEST(Settings, NothingSetGivesTheDefaults) {
    const Result r = Read({});
    EXPECT_EQ(r.settings.scale, 2);
    EXPECT_FALSE(r.settings.fullScreen);
    EXPECT_FALSE(r.settings.fast);
    EXPECT_TRUE(r.warnings.empty());
}

TEST(Settings, Scale) {
    struct Case {
        const char* value;
        int scale;
        bool warned;
    };
    // Blanks around the number are dropped and an empty value counts as unset, without a warning.
    // The rest must be digits alone, so "+4" and "3x" are refused whole and not read as 4 and 3.
    // The last value does not fit in 32 bits and must be refused, not wrapped into some other
    // number.
    const Case cases[] = {
        {"1", 1, false},  {"2", 2, false},  {"5", 5, false}, {"8", 8, false},          {" 3 ", 3, false},
        {"", 2, false},   {"0", 2, true},   {"9", 2, true},  {"-1", 2, true},          {"3x", 2, true},
        {"2.5", 2, true}, {"big", 2, true}, {"+4", 2, true}, {"99999999999", 2, true},
    };
    for (const Case& c : cases) {
        const Result r = Read({{"BAX_SCALE", c.value}});
        EXPECT_EQ(r.settings.scale, c.scale) << '"' << c.value << '"';
        // ASSERT and not EXPECT: it leaves the test on a wrong count, so the index below never
        // reaches into an empty list.
        ASSERT_EQ(r.warnings.size(), c.warned ? 1u : 0u) << '"' << c.value << '"';
        if (c.warned) {
            EXPECT_NE(r.warnings[0].find("BAX_SCALE"), std::string::npos);
        }
    }
}

TEST(Settings, Switches) {
    struct Case {
        const char* value;
        bool on;
        bool warned;
    };
    // The whole value must be 0 or 1 once trimmed: "10" begins with a 1 and is still refused. A
    // refused value leaves the switch off, as the default is.
    const Case cases[] = {
        {"1", true, false},   {"0", false, false}, {"", false, false},  {" 1", true, false},
        {"yes", false, true}, {"2", false, true},  {"10", false, true},
    };
    for (const char* name : {"BAX_FULLSCREEN", "BAX_FAST"}) {
        for (const Case& c : cases) {
            const Result r = Read({{name, c.value}});
            // The other switch is not looked at, so each name is tied to its own field.
            const bool on = std::string(name) == "BAX_FAST" ? r.settings.fast : r.settings.fullScreen;
            EXPECT_EQ(on, c.on) << name << "=\"" << c.value << '"';
            ASSERT_EQ(r.warnings.size(), c.warned ? 1u : 0u) << name << "=\"" << c.value << '"';
            if (c.warned) {
                EXPECT_NE(r.warnings[0].find(name), std::string::npos);
            }
        }
    }
}

// The language is a code of the catalogue's, or a locale's or a browser's
// tag of one; a language it has no texts for is English, without a word,
// as the system's would be (qaa, kept for local use, is none a catalogue
// will have); what is no language at all is a warning.
TEST(Settings, TheLanguage) {
    struct Case {
        const char* value;
        const char* language;
        bool warned;
    };
    // Case and blanks do not matter, and what follows the language in a tag is dropped:
    // "ja_JP.UTF-8" and "ja-JP" both give "ja". An empty result means that no language was chosen,
    // which is also what a refused value leaves. The split between "qaa" and "japanese" is one of
    // form: the first could be a code and falls back to "en" quietly, the second could not and is
    // warned about.
    const Case cases[] = {
        {"ja", "ja", false},
        {"en", "en", false},
        {" ja ", "ja", false},
        {"JA", "ja", false},
        {"ja_JP.UTF-8", "ja", false},
        {"ja-JP", "ja", false},
        {"qaa", "en", false},
        {"qaa_QM", "en", false},
        {"", "", false},
        {"日本語", "", true},
        {"1", "", true},
        {"japanese", "", true},
        {"j", "", true},
        {"ja JP", "", true},
        {"ja/JP", "", true},
    };
    for (const Case& c : cases) {
        const Result r = Read({{"BAX_LANGUAGE", c.value}});
        EXPECT_EQ(r.settings.language, c.language) << '"' << c.value << '"';
        EXPECT_EQ(r.warnings.size(), c.warned ? 1u : 0u) << '"' << c.value << '"';
    }
    const Result refused = Read({{"BAX_LANGUAGE", "1"}});
    ASSERT_EQ(refused.warnings.size(), 1u);
    // The list of codes is built from the catalogue in its own order, so a language added there
    // needs no change here. The separator goes before each code but the first: codes x and y give
    // "x, y".
    std::string codes;
    for (const bax::LanguageInfo& language : bax::Languages())
        codes += (codes.empty() ? "" : ", ") + std::string(language.code);
    EXPECT_EQ(refused.warnings[0],
              "bax: BAX_LANGUAGE=\"1\" is no language code (" + codes + "); using the system's");
}

TEST(Settings, EachBadValueIsReportedOnceAndTheRestStillCount) {
    // The good value sits among two bad ones, so giving up at the first bad value would lose the
    // full screen, and warning twice for one value would break the count of 2.
    const Result r = Read({{"BAX_SCALE", "12"}, {"BAX_FULLSCREEN", "1"}, {"BAX_FAST", "on"}});
    EXPECT_EQ(r.settings.scale, 2);
    EXPECT_TRUE(r.settings.fullScreen);
    EXPECT_FALSE(r.settings.fast);
    EXPECT_EQ(r.warnings.size(), 2u);
}

}  // namespace

namespace {

// Serves as a label: the text is handed over beside it, and the tests look for this path at the
// head of the file's warnings.
const std::string kPath = "/home/player/.config/bax/bax.conf";

// As Read, with the text given as the file's contents. Left out, the environment is empty and the
// text alone decides.
Result ReadWithFile(const std::string& text, const std::map<std::string, std::string>& environment = {}) {
    Result result;
    result.settings = bax::ReadSettings(
        [&](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        },
        bax::SettingsFile{kPath, text}, result.warnings);
    return result;
}

// Starts from fresh defaults at each call, so one case's change cannot leak into the next.
bax::Settings With(const std::function<void(bax::Settings&)>& change) {
    bax::Settings settings;
    change(settings);
    return settings;
}

TEST(SettingsFile, EachLineIsOneSettingOrOneWarning) {
    struct Case {
        const char* line;
        bax::Settings settings;
        const char* warning;  // what the one warning says after "<file>:3: ", or null
    };
    const bax::Settings defaults;
    // A scale line that is taken also sets scaleAsked, even for a number equal to the default.
    // Refused lines are compared with plain defaults below, so they must leave scaleAsked false.
    const auto scale = [](int n) {
        return With([n](bax::Settings& s) {
            s.scale = n;
            s.scaleAsked = true;
        });
    };
    // An empty value is a mistake here ("scale =" is warned about), while an empty variable counts
    // as unset. Names must match exactly; a near miss, such as the variable's name or one in
    // capitals, is still ignored but the warning gives the right name. Bytes that could upset a
    // terminal or the quoting are shown as hex: a quote becomes \x22, a backslash \x5C, the escape
    // character \x1B, while ~, the last printable one, stays as it is.
    const Case cases[] = {
        // What a setting may look like.
        {"scale = 3", scale(3), nullptr},
        {"scale=3", scale(3), nullptr},
        {" \tscale\t=  4  ", scale(4), nullptr},
        {"scale = 3   # the big window", scale(3), nullptr},
        {"scale = 5\r", scale(5), nullptr},
        {"fullscreen = 1", With([](bax::Settings& s) { s.fullScreen = true; }), nullptr},
        {"fast = 1", With([](bax::Settings& s) { s.fast = true; }), nullptr},
        {"show_click = 1", With([](bax::Settings& s) { s.showClick = true; }), nullptr},
        {"show_selected = 1", With([](bax::Settings& s) { s.showSelected = true; }), nullptr},
        {"hold = 1", With([](bax::Settings& s) { s.hold = true; }), nullptr},
        {"hold = 0", defaults, nullptr},
        {"volume = 0", With([](bax::Settings& s) { s.volume = 0; }), nullptr},
        {"volume = 35", With([](bax::Settings& s) { s.volume = 35; }), nullptr},
        {"volume = 100", defaults, nullptr},
        // What is no setting at all.
        {"", defaults, nullptr},
        {"   \t", defaults, nullptr},
        {"# scale = 8", defaults, nullptr},
        {"   # a note", defaults, nullptr},
        // Values that cannot be used: the default stays.
        {"scale = 9", defaults, "\"scale = 9\" is not a whole number from 1 to 8; using 2"},
        {"scale = 0", defaults, "\"scale = 0\" is not a whole number from 1 to 8; using 2"},
        {"scale = 2.5", defaults, "\"scale = 2.5\" is not a whole number from 1 to 8; using 2"},
        {"scale = 3 4", defaults, "\"scale = 3 4\" is not a whole number from 1 to 8; using 2"},
        {"scale = 3X", defaults, "\"scale = 3X\" is not a whole number from 1 to 8; using 2"},
        {"scale =", defaults, "\"scale =\" is not a whole number from 1 to 8; using 2"},
        {"volume = 101", defaults, "\"volume = 101\" is not a whole number from 0 to 100; using 100"},
        {"volume = -5", defaults, "\"volume = -5\" is not a whole number from 0 to 100; using 100"},
        {"hold = yes", defaults, "\"hold = yes\" is neither 0 nor 1; using 0"},
        {"show_click = 2", defaults, "\"show_click = 2\" is neither 0 nor 1; using 0"},
        {"fast = 01", defaults, "\"fast = 01\" is neither 0 nor 1; using 0"},
        // Lines that name no setting.
        {"scale 3", defaults, "\"scale 3\" is no setting (name = value); ignoring the line"},
        {"= 3", defaults, "no setting is called \"\"; ignoring the line"},
        {"colour = 2", defaults, "no setting is called \"colour\"; ignoring the line"},
        {"show click = 1", defaults, "no setting is called \"show click\"; ignoring the line"},
        {"BAX_SCALE = 3", defaults,
         "no setting is called \"BAX_SCALE\" (in the file it is scale); ignoring the line"},
        {"Show_Click = 1", defaults,
         "no setting is called \"Show_Click\" (names are in lower case: show_click); ignoring the line"},
        {"trace = /tmp/t", defaults, "no setting is called \"trace\"; ignoring the line"},
        {"scale\x1b[2J = 3", defaults, "no setting is called \"scale\\x1B[2J\"; ignoring the line"},
        {"a\"b\\c\x7f\x1f~ = 3", defaults,
         "no setting is called \"a\\x22b\\x5Cc\\x7F\\x1F~\"; ignoring the line"},
        {"bax_scale = 3", defaults,
         "no setting is called \"bax_scale\" (in the file it is scale); ignoring the line"},
    };
    for (const Case& c : cases) {
        // The line is the file's third, after a comment and a blank line.
        const Result r = ReadWithFile(std::string("# my settings\n\n") + c.line + "\n");
        EXPECT_EQ(r.settings, c.settings) << '"' << c.line << '"';
        if (c.warning == nullptr) {
            // The message after << is evaluated only when the check fails, that is when there is a
            // warning, so front() is not called on an empty list.
            EXPECT_TRUE(r.warnings.empty()) << '"' << c.line << "\": " << r.warnings.front();
        } else {
            ASSERT_EQ(r.warnings.size(), 1u) << '"' << c.line << '"';
            EXPECT_EQ(r.warnings[0], "bax: " + kPath + ":3: " + c.warning) << '"' << c.line << '"';
        }
    }
    // A name as long as a terminal's line is shown whole; a longer one cut short there.
    for (const std::size_t length : {80u, 81u}) {
        // The name is the file's first line here, hence :1: in the warning. With 81 letters, 80
        // are shown and then three dots.
        const Result r = ReadWithFile(std::string(length, 'n') + " = 1\n");
        ASSERT_EQ(r.warnings.size(), 1u) << length;
        EXPECT_EQ(r.warnings[0], "bax: " + kPath + ":1: no setting is called \"" + std::string(80, 'n') +
                                     (length > 80 ? "..." : "") + "\"; ignoring the line");
    }
}

TEST(SettingsFile, AWholeFileCountsItsLinesAndTheLastOfASettingWins) {
    // The three bytes at the start are UTF-8's byte order mark; left in place they would keep the
    // first line from starting with # and earn it a warning. Each \r\n ends one line, and the
    // blank third line counts, which puts "show_click = on" at 5 and "loud" at 7. The last line
    // must be read though nothing ends it.
    const std::string text =
        "\xEF\xBB\xBF# bax.conf, as an editor on another system may save it\r\n"
        "scale = 3\r\n"
        "\r\n"
        "scale = 4\r\n"
        "show_click = on\r\n"
        "show_selected = 1\r\n"
        "loud\r\n"
        "volume = 60";  // no line end at the end of the file
    const Result r = ReadWithFile(text);
    EXPECT_EQ(r.settings, With([](bax::Settings& s) {
                  // The second scale line replaces the first without a warning, so 4 is expected.
                  // The refused show_click leaves its default and does not stop the lines after
                  // it.
                  s.scale = 4;
                  s.scaleAsked = true;
                  s.showSelected = true;
                  s.volume = 60;
              }));
    // In the order of the lines, since the lists are compared element by element.
    const std::vector<std::string> warnings = {
        "bax: " + kPath + ":5: \"show_click = on\" is neither 0 nor 1; using 0",
        "bax: " + kPath + ":7: \"loud\" is no setting (name = value); ignoring the line",
    };
    EXPECT_EQ(r.warnings, warnings);
}

TEST(SettingsFile, TheEnvironmentWinsOverTheFile) {
    struct Case {
        const char* what;
        const char* file;
        std::map<std::string, std::string> environment;
        int scale;
        bool hold;
        std::vector<std::string> warnings;
    };
    // The value after "using" is the one left in force by what was read before. A bad BAX_SCALE
    // over "scale = 3" says 3, because the file's value stands; a bad scale line says 2, the
    // default, even when a good variable then makes it 4. So a good variable does not silence the
    // file's own warning.
    const Case cases[] = {
        {"the file alone", "scale = 3\nhold = 1\n", {}, 3, true, {}},
        {"the environment over the file",
         "scale = 3\nhold = 1\n",
         {{"BAX_SCALE", "5"}, {"BAX_HOLD", "0"}},
         5,
         false,
         {}},
        {"an empty variable leaves the file's value", "scale = 3\n", {{"BAX_SCALE", ""}}, 3, false, {}},
        {"a bad variable leaves the file's value",
         "scale = 3\n",
         {{"BAX_SCALE", "x"}},
         3,
         false,
         {"bax: BAX_SCALE=\"x\" is not a whole number from 1 to 8; using 3"}},
        {"a good variable over a bad line",
         "scale = 30\n",
         {{"BAX_SCALE", "4"}},
         4,
         false,
         {"bax: " + kPath + ":1: \"scale = 30\" is not a whole number from 1 to 8; using 2"}},
        {"a variable without the file's setting", "", {{"BAX_HOLD", "1"}}, 2, true, {}},
        {"a bad variable leaves the file's switch",
         "hold = 1\n",
         {{"BAX_HOLD", "yes"}},
         2,
         true,
         {"bax: BAX_HOLD=\"yes\" is neither 0 nor 1; using 1"}},
    };
    for (const Case& c : cases) {
        const Result r = ReadWithFile(c.file, c.environment);
        EXPECT_EQ(r.settings.scale, c.scale) << c.what;
        EXPECT_EQ(r.settings.hold, c.hold) << c.what;
        EXPECT_EQ(r.warnings, c.warnings) << c.what;
    }
    // The scale the player asked for, wherever it came from, and not the default.
    EXPECT_FALSE(ReadWithFile("").settings.scaleAsked);
    // 2 is the default as well, so the number alone could not tell that it was asked for;
    // scaleAsked keeps the difference.
    EXPECT_TRUE(ReadWithFile("", {{"BAX_SCALE", "2"}}).settings.scaleAsked);
    EXPECT_TRUE(ReadWithFile("scale = 2").settings.scaleAsked);
}

TEST(Settings, TheNewSettingsFromTheEnvironment) {
    struct Case {
        const char* name;
        const char* value;
        bax::Settings settings;
        bool warned;
    };
    const bax::Settings defaults;
    // Whole settings are compared, so a variable that reached another's field would fail, and a
    // refused value must leave everything at its default. " 50 " is trimmed and taken, while "50%"
    // is refused and not read as 50.
    const Case cases[] = {
        {"BAX_SHOW_CLICK", "1", With([](bax::Settings& s) { s.showClick = true; }), false},
        {"BAX_SHOW_SELECTED", "1", With([](bax::Settings& s) { s.showSelected = true; }), false},
        {"BAX_HOLD", "1", With([](bax::Settings& s) { s.hold = true; }), false},
        {"BAX_HOLD", "true", defaults, true},
        {"BAX_VOLUME", "0", With([](bax::Settings& s) { s.volume = 0; }), false},
        {"BAX_VOLUME", " 50 ", With([](bax::Settings& s) { s.volume = 50; }), false},
        {"BAX_VOLUME", "150", defaults, true},
        {"BAX_VOLUME", "50%", defaults, true},
        // A value that would break the warning's one line is shown escaped.
        {"BAX_VOLUME", "5\n0", defaults, true},
    };
    for (const Case& c : cases) {
        const Result r = Read({{c.name, c.value}});
        EXPECT_EQ(r.settings, c.settings) << c.name << "=" << c.value;
        ASSERT_EQ(r.warnings.size(), c.warned ? 1u : 0u) << c.name << "=" << c.value;
        if (c.warned) {
            EXPECT_NE(r.warnings[0].find(c.name), std::string::npos);
            // A raw line break would split the warning in two, as "5\n0" would if it were copied
            // in unescaped.
            EXPECT_EQ(r.warnings[0].find('\n'), std::string::npos) << r.warnings[0];
        }
    }
}

TEST(SettingsFile, ReadFromDisk) {
    namespace fs = std::filesystem;
    // A folder of its own: other runs of the tests may be here at the same time.
    fs::path folder;
    // The empty path lets the first turn through; after that a new random number is drawn for as
    // long as the name is taken.
    for (std::random_device random; folder.empty() || fs::exists(folder);)
        folder = fs::temp_directory_path() / ("bax-settings-" + std::to_string(random()));
    fs::create_directories(folder);
    // A destructor and not a call at the end, because a failed ASSERT returns from the middle of
    // the test and the folder must go then too.
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{folder};

    // Shared by the loads down to the large file. It must still be empty after the missing and the
    // good file, so the count of 2 further down belongs to the folder and the large file alone.
    std::vector<std::string> warnings;
    // Not there: no file and no word.
    EXPECT_FALSE(bax::LoadSettingsFile((folder / "bax.conf").string(), warnings));
    EXPECT_TRUE(warnings.empty());

    {
        // The braces close the stream before the file is loaded; until then the bytes may still
        // sit in its buffer. Binary mode keeps Windows from turning \n into \r\n, which would
        // break the exact comparison of the text.
        std::ofstream out(folder / "bax.conf", std::ios::binary);
        out << "scale = 3\nhold = 1\n";
    }
    const auto file = bax::LoadSettingsFile((folder / "bax.conf").string(), warnings);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->path, (folder / "bax.conf").string());
    EXPECT_EQ(file->text, "scale = 3\nhold = 1\n");
    EXPECT_TRUE(warnings.empty());

    // A folder in its place, and a file far too large to be one: one line each.
    fs::create_directories(folder / "folder.conf");
    EXPECT_FALSE(bax::LoadSettingsFile((folder / "folder.conf").string(), warnings));
    {
        std::ofstream out(folder / "large.conf", std::ios::binary);
        // 100000 bytes against a limit of 65536. They are all #, one long comment, so only the
        // size can be the reason to refuse it.
        out << std::string(100000, '#');
    }
    EXPECT_FALSE(bax::LoadSettingsFile((folder / "large.conf").string(), warnings));
    ASSERT_EQ(warnings.size(), 2u);
    // A file that cannot even be looked at: a loop of links, where the
    // system lets them be made.
    std::error_code noLinks;
    // A link may point to a name that does not exist yet, so the first is made before its target
    // and the second closes the loop. The error code takes the place of an exception where links
    // are not allowed, and the check is then skipped.
    fs::create_symlink(folder / "loop-b.conf", folder / "loop-a.conf", noLinks);
    if (!noLinks) fs::create_symlink(folder / "loop-a.conf", folder / "loop-b.conf", noLinks);
    if (!noLinks) {
        // A list of its own, so that this warning, which depends on the system, leaves the shared
        // list at two entries.
        std::vector<std::string> said;
        EXPECT_FALSE(bax::LoadSettingsFile((folder / "loop-a.conf").string(), said));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0], "bax: cannot read the settings file " + (folder / "loop-a.conf").string() + " (" +
                               std::make_error_code(std::errc::too_many_symbolic_link_levels).message() +
                               ")");
    }
    // The order is that of the two loads above: the folder first, then the large file.
    EXPECT_EQ(warnings[0], "bax: the settings file " + (folder / "folder.conf").string() +
                               " is not a file; not reading it");
    EXPECT_EQ(warnings[1], "bax: the settings file " + (folder / "large.conf").string() +
                               " is larger than 64 KiB; not reading it");

    // 64 KiB is read; a byte more is not.
    for (const std::size_t size : {std::size_t{64 * 1024}, std::size_t{64 * 1024 + 1}}) {
        {
            std::ofstream out(folder / "edge.conf", std::ios::binary);
            // A fresh stream empties the file on opening, so the second turn writes 65537 bytes
            // and does not add to the first turn's 65536.
            out << std::string(size, '#');
        }
        std::vector<std::string> said;
        EXPECT_EQ(bax::LoadSettingsFile((folder / "edge.conf").string(), said).has_value(), size == 64 * 1024)
            << size;
        EXPECT_EQ(said.size(), size == 64 * 1024 ? 0u : 1u) << size;
    }
}

}  // namespace

namespace {

TEST(SettingsFile, TheExampleFileIsGoodAsItIsAndWithEverySettingTakenIn) {
    // Each system's words put in (cmake/BaxInstall.cmake, BaxWindows.cmake)
    // stand in comments: the settings are the same.
    std::ifstream in(std::string(BAX_SOURCE_DIR) + "/dist/bax.conf.in", std::ios::binary);
    ASSERT_TRUE(in) << "no dist/bax.conf.in";
    // These iterators pass on every byte, blanks and line ends included. The braces matter: with
    // parentheses this line could be read as the declaration of a function.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Result asItIs = ReadWithFile(text);
    EXPECT_TRUE(asItIs.warnings.empty()) << asItIs.warnings.front();
    // scaleAsked is part of the comparison, so a live "scale = 2" in the example would fail here
    // although the number is the default.
    EXPECT_EQ(asItIs.settings, bax::Settings{});

    // Every "# name = value" line with its # taken off: each setting named,
    // each at its default.
    std::string uncommented;
    std::vector<std::string> named;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find(" = ");
        // The first blank after "# " must be the one before the equals sign, so the name is a
        // single word and prose holding " = " stays a comment. In "# scale = 2" both searches give
        // 7; in "# the scale = 2" they give 5 and 11.
        if (line.starts_with("# ") && equals != std::string::npos && line.find(' ', 2) == equals) {
            line = line.substr(2);
            // The position was found before the two characters came off, hence the 2 taken back:
            // for "# scale = 2", 7 - 2 = 5 letters, "scale".
            named.push_back(line.substr(0, equals - 2));
        }
        // Every line goes back, changed or not, so a line number in a warning is also the one in
        // the example file.
        uncommented += line + "\n";
    }
    const Result taken = ReadWithFile(uncommented);
    EXPECT_TRUE(taken.warnings.empty()) << taken.warnings.front();
    std::vector<std::string> all;
    for (const bax::SettingInfo& setting : bax::AllSettings()) all.push_back(setting.name);
    // Comparing the lists in order catches a setting that is missing, named twice, out of place or
    // no longer known to the program.
    EXPECT_EQ(named, all) << "the example does not show every setting once, in the help's order";
    bax::Settings defaults;
    // The example's scale line is live now, and naming the default still counts as asking for it.
    defaults.scaleAsked = true;
    // The language has no value of its own by default (it is the system's):
    // the example names the one its texts are written in.
    defaults.language = "en";
    EXPECT_EQ(taken.settings, defaults) << "the example's values are not the defaults";
}

}  // namespace
