// SPDX-License-Identifier: GPL-2.0-or-later
// The host's texts in the player's language: which language a player's
// system or setting names, a text in it or as written, and the blanks
// filled in, as the catalogue's python-brace-format has them.

#include "host/core/texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test leaves the host in English, as a run starts.
class Texts : public ::testing::Test {
protected:
    void TearDown() override { bax::UseLanguage("en"); }
};

TEST_F(Texts, TheCatalogueHasEnglishFirstThenEachLanguageByItsOwnName) {
    const auto languages = bax::Languages();
    ASSERT_GE(languages.size(), 2u);
    EXPECT_STREQ(languages[0].code, "en");
    EXPECT_STREQ(languages[0].name, "English");
    bool japanese = false;
    for (const bax::LanguageInfo& language : languages)
        if (std::strcmp(language.code, "ja") == 0) japanese = std::strcmp(language.name, "日本語") == 0;
    EXPECT_TRUE(japanese);
}

TEST_F(Texts, TheFirstLanguageWantedThatTheCatalogueHas) {
    struct Case {
        std::vector<std::string> wanted;
        const char* language;
    };
    const Case cases[] = {
        {{"ja_JP.UTF-8"}, "ja"},
        {{"ja-JP"}, "ja"},
        {{"ja"}, "ja"},
        {{"JA_jp"}, "ja"},
        {{"ja_JP@modifier"}, "ja"},
        {{"qaa_QM.UTF-8", "ja"}, "ja"},  // passed over: a language of local use, none of the catalogue's
        {{"en_US.UTF-8", "ja_JP.UTF-8"}, "en"},  // English is a language of the catalogue too
        {{"jv"}, "en"},                          // Javanese is not Japanese
        {{"jav_ID"}, "en"},
        {{"qaa", "qab"}, "en"},  // none it has: English, without a word
        {{""}, "en"},
        {{}, "en"},
    };
    for (const Case& c : cases) {
        std::string wanted;
        for (const std::string& tag : c.wanted) wanted += "[" + tag + "]";
        EXPECT_STREQ(bax::LanguageFor(c.wanted), c.language) << wanted;
    }
    // The player's setting outweighs every language of the system.
    const std::vector<std::string> system = {"ja_JP.UTF-8"};
    EXPECT_STREQ(bax::ChooseLanguage("en", system), "en");
    EXPECT_STREQ(bax::ChooseLanguage("", system), "ja");
    EXPECT_STREQ(bax::ChooseLanguage("ja", std::vector<std::string>{"en_GB"}), "ja");
}

TEST_F(Texts, ATextInTheLanguageInUseOrAsWritten) {
    const char* open = "Open";
    EXPECT_EQ(bax::C_("spoken", open), open) << "English is the text itself";
    bax::UseLanguage("ja");
    EXPECT_STREQ(bax::LanguageInUse(), "ja");
    EXPECT_STREQ(bax::C_("spoken", "Open"), "開きました");
    EXPECT_STREQ(bax::_("start in full screen"), "全画面表示で始める");
    // Its context sets a text apart: "Open" alone is no text of the catalogue.
    EXPECT_STREQ(bax::_("Open"), "Open");
    const char* stranger = "no text of the catalogue";
    EXPECT_EQ(bax::_(stranger), stranger);
    bax::UseLanguage("xx");
    EXPECT_STREQ(bax::LanguageInUse(), "en") << "a language the catalogue lacks is English";
    EXPECT_STREQ(bax::C_("spoken", "Open"), "Open");
}

TEST_F(Texts, FillPutsEachBlanksValueIn) {
    struct Case {
        const char* text;
        const char* filled;
    };
    const Case cases[] = {
        {"Dial {dial}, {digit}", "Dial 3, 7"},
        {"{digit}{digit}", "77"},    // a blank may stand twice
        {"{unknown} {dial}", " 3"},  // a name with no value is left out
        {"{dial", "{dial"},          // an unclosed brace stays
        {"a } alone", "a } alone"},
        {"{{dial}} {{", "{dial} {"},                  // doubled braces are braces
        {"ダイヤル{dial}、{digit}", "ダイヤル3、7"},  // UTF-8 goes through whole
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bax::Fill(c.text, {{"dial", "3"}, {"digit", "7"}}), c.filled) << c.text;
}

}  // namespace
