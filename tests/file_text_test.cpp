// SPDX-License-Identifier: GPL-2.0-or-later
// A settings file's bytes as text: UTF-16 as Notepad saves it, either way
// round, turned into UTF-8; UTF-8 with or without its byte-order mark.

#include "host/core/file_text.h"
#include "host/core/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// `text` (ASCII and \u escapes below U+10000, or surrogates spelt out) as UTF-16 bytes.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(FileText, TurnsEachEncodingIntoUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"plain ASCII", "scale = 3\n", "scale = 3\n"},
        {"nothing", "", ""},
        {"UTF-8 with its mark", "\xEF\xBB\xBFscale = 3\r\n", "scale = 3\r\n"},
        {"UTF-8 without", "# caf\xC3\xA9\n", "# caf\xC3\xA9\n"},
        {"a mark only at the start is one", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"UTF-16 marks only at the start are", "a\xFF\xFE", "a\xFF\xFE"},
        {"UTF-16 LE", Utf16(u"scale = 3\r\nshow_click = 1\r\n", false), "scale = 3\r\nshow_click = 1\r\n"},
        {"UTF-16 BE", Utf16(u"scale = 3\r\nshow_click = 1\r\n", true), "scale = 3\r\nshow_click = 1\r\n"},
        {"UTF-16 LE, its mark alone", "\xFF\xFE", ""},
        {"UTF-16 BE, its mark alone", "\xFE\xFF", ""},
        {"two bytes and three", Utf16(u"\u00E9\u65E5", false), "\xC3\xA9\xE6\x97\xA5"},
        {"the highest below the surrogates and above", Utf16(u"\uD7FF\uE000\uFFFF", true),
         "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
        {"a surrogate pair is one character", Utf16(u"#\xD83D\xDE00", false), "#\xF0\x9F\x98\x80"},
        {"the last character of all", Utf16(u"\xDBFF\xDFFF", true), "\xF4\x8F\xBF\xBF"},
        {"a zero unit", Utf16(u"a\0b"s, false), "a\0b"s},
        {"a high surrogate alone at the end", Utf16(u"a\xD83D", false), "a\xEF\xBF\xBD"},
        {"a high surrogate before no low one",
         Utf16(u"\xD83D"
               u"a",
               false),
         "\xEF\xBF\xBD"
         "a"},
        {"two high surrogates, then a low one", Utf16(u"\xD83D\xD83D\xDE00", false),
         "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"a low surrogate alone",
         Utf16(u"\xDE00"
               u"z",
               true),
         "\xEF\xBF\xBDz"},
        {"an odd last byte", Utf16(u"ab", false) + "c", "ab\xEF\xBF\xBD"},
        {"the UTF-8 mark in UTF-16 is a character",
         Utf16(u"\xFEFF"
               u"x",
               false),
         "\xEF\xBB\xBFx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bax::FileText(c.bytes), c.text) << c.what;
    }
}

// The same lines, saved by Notepad each of its ways, are the same settings
// and the same warnings, their lines counted alike.
TEST(FileText, ASettingsFileReadsAlikeInEveryEncoding) {
    const std::u16string lines =
        u"# \u65E5\u672C\r\nscale = 3\r\nshow_click = 1\r\nvolume = \u4E8C\r\nhold\r\n";
    std::string utf8;
    for (const char16_t unit : lines) {
        if (unit < 0x80) {
            utf8 += static_cast<char>(unit);
        } else {
            utf8 += static_cast<char>(0xE0 | unit >> 12);
            utf8 += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    const auto read = [](const std::string& bytes, std::vector<std::string>& warnings) {
        return bax::ReadSettings([](const char*) -> const char* { return nullptr; },
                                 bax::SettingsFile{"bax.conf", bytes}, warnings);
    };
    std::vector<std::string> expectedWarnings;
    const bax::Settings expected = read(utf8, expectedWarnings);
    EXPECT_EQ(expected.scale, 3);
    EXPECT_TRUE(expected.showClick);
    ASSERT_EQ(expectedWarnings.size(), 2u);
    EXPECT_NE(expectedWarnings[0].find("bax.conf:4: \"volume = \xE4\xBA\x8C\""), std::string::npos)
        << expectedWarnings[0];
    EXPECT_NE(expectedWarnings[1].find("bax.conf:5: \"hold\""), std::string::npos) << expectedWarnings[1];
    for (const std::string& bytes : {"\xEF\xBB\xBF" + utf8, Utf16(lines, false), Utf16(lines, true)}) {
        std::vector<std::string> warnings;
        EXPECT_EQ(read(bytes, warnings), expected);
        EXPECT_EQ(warnings, expectedWarnings);
    }
}

// A warning quotes at most 80 bytes of a line, and never half a character:
// a terminal would show the half as a character that is not there.
TEST(FileText, AWarningCutsALongLineBetweenTwoCharacters) {
    struct Case {
        std::string line;
        std::string quoted;  // what the warning quotes of it
    };
    const std::string a79(79, 'a'), a80(80, 'a');
    const Case cases[] = {
        {a80, a80},
        {a80 + "b", a80 + "..."},
        {a79 + "\xC3\xA9", a79 + "..."},      // é would end at byte 81
        {a79 + "\xE6\x97\xA5", a79 + "..."},  // 日, three bytes
        {std::string(78, 'a') + "\xE6\x97\xA5", std::string(78, 'a') + "..."},
        {std::string(77, 'a') + "\xE6\x97\xA5"
                                "b",
         std::string(77, 'a') + "\xE6\x97\xA5..."},
        {a79 + "\xF0\x9F\x98\x80", a79 + "..."},  // four bytes
        {std::string(76, 'a') + "\xF0\x9F\x98\x80", std::string(76, 'a') + "\xF0\x9F\x98\x80"},
        // Bytes that are no UTF-8 are cut where they stand, three back at most.
        {std::string(76, 'a') + std::string(10, '\x80'), std::string(76, 'a') + "\x80..."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        bax::ReadSettings([](const char*) -> const char* { return nullptr; }, bax::SettingsFile{"f", c.line},
                          warnings);
        ASSERT_EQ(warnings.size(), 1u) << c.line;
        EXPECT_EQ(warnings[0],
                  "bax: f:1: \"" + c.quoted + "\" is no setting (name = value); ignoring the line")
            << c.line;
    }
}

}  // namespace
