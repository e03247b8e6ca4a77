// SPDX-License-Identifier: GPL-2.0-or-later
// The core's settings table as the page's Options read it: only the
// settings a menu shows, each with its range and default, in JSON that
// stays JSON whatever the texts hold.

#include "host/core/texts.h"
#include "host/web/settings_json.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsJson, TheMenusSettingsWithTheirRangesAndDefaults) {
    const bax::SettingInfo table[] = {
        {"scale", &bax::Settings::scale, nullptr, 1, 8, "the window's own", nullptr, nullptr},
        {"hold", nullptr, &bax::Settings::hold, 0, 1, "held", "Hold \"it\"",
         "Back\\slash,\ttab\nand ünïcode."},
        {"volume", &bax::Settings::volume, nullptr, 0, 100, "loud", "Volume", nullptr},
    };
    EXPECT_EQ(
        bax::MenuSettingsJson(table),
        "[{\"name\":\"hold\",\"label\":\"Hold \\\"it\\\"\",\"about\":\"Back\\\\slash,\\u0009tab\\u000aand "
        "ünïcode.\",\"flag\":true,\"low\":0,\"high\":1,\"default\":0},"
        "{\"name\":\"volume\",\"label\":\"Volume\",\"about\":\"\",\"flag\":false,\"low\":0,\"high\":100,"
        "\"default\":100}]");
}

// The language: each of the catalogue's by its code and its own name, the
// browser's (no code) by default.
TEST(SettingsJson, TheLanguageWithEveryLanguageOfTheCatalogue) {
    const bax::SettingInfo table[] = {
        {"language", nullptr, nullptr, 0, 0, "the language", "Language", "Which.", &bax::Settings::language,
         [] { return std::vector<std::string>{}; }},
    };
    std::string choices;
    for (const bax::LanguageInfo& language : bax::Languages())
        choices +=
            std::string(choices.empty() ? "" : ",") + "[\"" + language.code + "\",\"" + language.name + "\"]";
    EXPECT_EQ(bax::MenuSettingsJson(table),
              "[{\"name\":\"language\",\"label\":\"Language\",\"about\":\"Which.\","
              "\"choices\":[" +
                  choices + "],\"default\":\"\"}]");
    EXPECT_NE(choices.find("[\"ja\",\"日本語\"]"), std::string::npos);
}

}  // namespace
