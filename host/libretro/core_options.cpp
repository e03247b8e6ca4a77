// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/core_options.h"

#include "host/core/settings.h"
#include "host/core/texts.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <string_view>

namespace bax {
namespace {

// The settings a player may change in the frontend's menu are those of the
// settings table with a label, their words the table's; the rest (the
// window's scale, full screen, the pace) are the frontend's own business.
// The assists go in a category of their own, the others at the top.
constexpr const char* kAssists[] = {"show_click", "show_selected", "hold", "speak"};

bool IsAssist(const SettingInfo& setting) {
    return std::any_of(std::begin(kAssists), std::end(kAssists),
                       [&](const char* name) { return std::strcmp(name, setting.name) == 0; });
}

// What a frontend needs for a setting, after what the setting does.
struct FrontendNeeds {
    const char* name;
    const char* more;
};
constexpr FrontendNeeds kFrontendNeeds[] = {
    {"speak",
     N_("RetroArch speaks them with its Accessibility on (Settings, Accessibility); on Debian it needs the "
        "package espeak-ng-espeak too.")},
};

const char* NeedsOf(const SettingInfo& setting) {
    for (const FrontendNeeds& needs : kFrontendNeeds)
        if (std::strcmp(needs.name, setting.name) == 0) return needs.more;
    return nullptr;
}

std::vector<const SettingInfo*> MenuSettings() {
    std::vector<const SettingInfo*> menu;
    for (const SettingInfo& setting : AllSettings())
        if (setting.label != nullptr) menu.push_back(&setting);
    return menu;
}

constexpr const char* kCombinationKey = "bax_combination";
constexpr const char* kDigitKeys[] = {"bax_digit_1", "bax_digit_2", "bax_digit_3", "bax_digit_4"};
constexpr const char* kDigitLabels[] = {N_("First digit"), N_("Second digit"), N_("Third digit"),
                                        N_("Fourth digit")};
// A choice's value for its default: for the language, the frontend's own.
constexpr const char* kChoiceDefault = "auto";

std::string KeyOf(const SettingInfo& setting) { return std::string("bax_") + setting.name; }

struct Definitions {
    std::deque<std::string> texts;  // what the definitions point into
    std::vector<retro_core_option_v2_category> categories;
    std::vector<retro_core_option_v2_definition> options;
    retro_core_options_v2 all{};
    std::vector<retro_core_option_definition> optionsV1;
    std::vector<retro_variable> variables;

    const char* Keep(std::string text) { return texts.emplace_back(std::move(text)).c_str(); }

    Definitions() {
        categories = {
            {"combination", _("Combination"),
             _("The lock's combination: at random (the lock clicks), or four digits of your own "
               "(it keeps quiet), as \"bax 1234\" sets it on the desktop. It takes effect at the next run.")},
            {"assists", _("Assists"),
             _("Help the machine never gave: what is heard made seen, and the opened lock held.")},
            {nullptr, nullptr, nullptr},
        };
        retro_core_option_v2_definition combination{};
        combination.key = kCombinationKey;
        combination.desc = _("Combination");
        combination.info = _("At random, or the four digits below.");
        combination.category_key = "combination";
        combination.values[0] = {"random", _("At random")};
        combination.values[1] = {"fixed", _("The digits below")};
        combination.default_value = "random";
        options.push_back(combination);
        for (int digit = 0; digit < 4; ++digit) {
            retro_core_option_v2_definition option{};
            option.key = kDigitKeys[digit];
            option.desc = Keep(Fill(_("Combination: {digit}"), {{"digit", _(kDigitLabels[digit])}}));
            option.desc_categorized = _(kDigitLabels[digit]);
            option.info = _("The digit of this dial, from the left, when the combination is fixed.");
            option.category_key = "combination";
            for (int value = 0; value <= 9; ++value)
                option.values[value] = {Keep(std::to_string(value)), nullptr};
            option.default_value = "0";
            options.push_back(option);
        }
        const Settings defaults;
        for (const SettingInfo* setting : MenuSettings()) {
            retro_core_option_v2_definition option{};
            option.key = Keep(KeyOf(*setting));
            option.desc = _(setting->label);
            const char* does = _(setting->about != nullptr ? setting->about : setting->help);
            const char* more = NeedsOf(*setting);
            // Translators: a core option's help: what the setting does, then what RetroArch needs for it.
            option.info = more == nullptr
                              ? does
                              : Keep(Fill(_("{does} {needs}"), {{"does", does}, {"needs", _(more)}}));
            option.category_key = IsAssist(*setting) ? "assists" : nullptr;
            if (setting->choice != nullptr) {
                // The language: the frontend's, or one of the catalogue's by its own name.
                option.values[0] = {kChoiceDefault, _("As the frontend")};
                int at = 1;
                for (const LanguageInfo& language : Languages())
                    if (at < RETRO_NUM_CORE_OPTION_VALUES_MAX - 1)
                        option.values[at++] = {language.code, language.name};
                option.default_value = kChoiceDefault;
            } else if (setting->flag != nullptr) {
                option.values[0] = {"0", _("Off")};
                option.values[1] = {"1", _("On")};
                option.default_value = defaults.*setting->flag ? "1" : "0";
            } else {
                // A list of every value, which the frontend holds up to its limit.
                int at = 0;
                for (int value = setting->low;
                     value <= setting->high && at < RETRO_NUM_CORE_OPTION_VALUES_MAX - 1; ++value)
                    option.values[at++] = {Keep(std::to_string(value)), nullptr};
                option.default_value = Keep(std::to_string(defaults.*setting->number));
            }
            options.push_back(option);
        }
        options.push_back({});
        all.categories = categories.data();
        all.definitions = options.data();

        // The older forms, from the same definitions: each option's own
        // label, and for the legacy one its default first, as that form
        // has no other way to name it.
        for (const retro_core_option_v2_definition& option : options) {
            retro_core_option_definition v1{};
            v1.key = option.key;
            v1.desc = option.desc;
            v1.info = option.info;
            std::copy(std::begin(option.values), std::end(option.values), std::begin(v1.values));
            v1.default_value = option.default_value;
            optionsV1.push_back(v1);
            if (option.key == nullptr) {
                variables.push_back({nullptr, nullptr});
                continue;
            }
            std::string legacy = std::string(option.desc) + "; " + option.default_value;
            for (int i = 0; option.values[i].value != nullptr; ++i)
                if (std::strcmp(option.values[i].value, option.default_value) != 0)
                    legacy += std::string("|") + option.values[i].value;
            variables.push_back({option.key, Keep(std::move(legacy))});
        }
    }
};

// The definitions in the language in use, made once for each: a frontend
// may keep pointing into those it was given.
const Definitions& TheDefinitions() {
    static std::map<std::string, Definitions> made;
    return made.try_emplace(LanguageInUse()).first->second;
}

// The option's value, or its default when the frontend's is none of its values.
std::string ValueOf(const OptionLookup& lookup, const char* key) {
    for (const retro_core_option_v2_definition& option : TheDefinitions().options) {
        if (option.key == nullptr || std::strcmp(option.key, key) != 0) continue;
        const char* value = lookup(key);
        for (int i = 0; value != nullptr && option.values[i].value != nullptr; ++i)
            if (std::strcmp(option.values[i].value, value) == 0) return value;
        return option.default_value;
    }
    return {};
}

}  // namespace

const retro_core_options_v2& OptionDefinitions() { return TheDefinitions().all; }

const retro_core_option_definition* OptionDefinitionsV1() { return TheDefinitions().optionsV1.data(); }

const retro_variable* OptionVariables() { return TheDefinitions().variables.data(); }

OptionValues ReadOptions(const OptionLookup& lookup) {
    OptionValues values;
    for (const SettingInfo* setting : MenuSettings()) {
        const std::string value = ValueOf(lookup, KeyOf(*setting).c_str());
        // A choice left to its default is not set at all.
        if (setting->choice != nullptr && value == kChoiceDefault) continue;
        values.settings += std::string(setting->name) + " = " + value + "\n";
    }
    if (ValueOf(lookup, kCombinationKey) == "fixed") {
        for (const char* key : kDigitKeys) values.commandLine += ValueOf(lookup, key);
    }
    return values;
}

std::string OptionsSettingsText(const Settings& settings) {
    std::string text;
    for (const SettingInfo* setting : MenuSettings()) {
        std::string value;
        if (setting->choice != nullptr)
            value = settings.*setting->choice;  // none for the frontend's, which ReadOptions leaves out
        else if (setting->flag != nullptr)
            value = settings.*setting->flag ? "1" : "0";
        else
            value = std::to_string(settings.*setting->number);
        if (setting->choice != nullptr && value.empty()) continue;
        text += std::string(setting->name) + " = " + value + "\n";
    }
    return text;
}

std::vector<retro_core_option_display> OptionsShown(const OptionLookup& lookup) {
    const bool fixed = ValueOf(lookup, kCombinationKey) == "fixed";
    std::vector<retro_core_option_display> shown;
    for (const char* key : kDigitKeys) shown.push_back({key, fixed});
    return shown;
}

const char* FrontendLanguageTag(unsigned language) {
    // In the order of the retro_language enumeration.
    static constexpr const char* kTags[] = {
        "en",
        "ja",
        "fr",
        "es",
        "de",
        "it",
        "nl",
        "pt_BR",
        "pt_PT",
        "ru",
        "ko",
        "zh_TW",
        "zh_CN",
        "eo",
        "pl",
        "vi",
        "ar",
        "el",
        "tr",
        "sk",
        "fa",
        "he",
        "ast",
        "fi",
        "id",
        "sv",
        "uk",
        "cs",
        "ca_ES@valencia",
        "ca",
        "en_GB",
        "hu",
    };
    return language < std::size(kTags) ? kTags[language] : "en";
}

void UseLanguageOf(const OptionValues& values, const std::string& frontendLanguage) {
    std::vector<std::string> unused;
    const Settings settings = SettingsFromText("core options", values.settings, unused);
    const std::string wanted[] = {frontendLanguage};
    UseLanguage(ChooseLanguage(settings.language, wanted));
}

}  // namespace bax
