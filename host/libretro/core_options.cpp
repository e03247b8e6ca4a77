// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/libretro/core_options.h"

#include "host/core/settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <deque>
#include <string_view>

namespace bax {
namespace {

// The settings a player may change in the frontend's menu, by their names
// in the settings table; the rest (the window's scale, full screen, the
// pace) are the frontend's own business.
struct SettingOption {
    const char* name;
    const char* label;
    const char* category;  // null for the top of the menu
};
constexpr SettingOption kSettingOptions[] = {
    {"show_click", "See the click", "assists"},
    {"show_selected", "Show the selected dial", "assists"},
    {"hold", "Hold the opened lock", "assists"},
    {"speak", "Speak the dials", "assists"},
    {"volume", "Volume (%)", nullptr},
};

constexpr const char* kCombinationKey = "bax_combination";
constexpr const char* kDigitKeys[] = {"bax_digit_1", "bax_digit_2", "bax_digit_3", "bax_digit_4"};
constexpr const char* kDigitLabels[] = {"First digit", "Second digit", "Third digit", "Fourth digit"};

std::string KeyOf(const SettingInfo& setting) { return std::string("bax_") + setting.name; }

const SettingInfo* SettingNamed(const char* name) {
    for (const SettingInfo& setting : AllSettings())
        if (std::strcmp(setting.name, name) == 0) return &setting;
    return nullptr;
}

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
            {"combination", "Combination",
             "The lock's combination: at random (the lock clicks), or four digits of your own "
             "(it keeps quiet), as \"bax 1234\" sets it on the desktop. It takes effect at the next run."},
            {"assists", "Assists", "Help the machine never gave: what is heard made seen, and the opened lock held."},
            {nullptr, nullptr, nullptr},
        };
        retro_core_option_v2_definition combination{};
        combination.key = kCombinationKey;
        combination.desc = "Combination";
        combination.info = "At random, or the four digits below.";
        combination.category_key = "combination";
        combination.values[0] = {"random", "At random"};
        combination.values[1] = {"fixed", "The digits below"};
        combination.default_value = "random";
        options.push_back(combination);
        for (int digit = 0; digit < 4; ++digit) {
            retro_core_option_v2_definition option{};
            option.key = kDigitKeys[digit];
            option.desc = Keep(std::string("Combination: ") + kDigitLabels[digit]);
            option.desc_categorized = kDigitLabels[digit];
            option.info = "The digit of this dial, from the left, when the combination is fixed.";
            option.category_key = "combination";
            for (int value = 0; value <= 9; ++value) option.values[value] = {Keep(std::to_string(value)), nullptr};
            option.default_value = "0";
            options.push_back(option);
        }
        const Settings defaults;
        for (const SettingOption& entry : kSettingOptions) {
            const SettingInfo* setting = SettingNamed(entry.name);
            if (setting == nullptr) continue;
            retro_core_option_v2_definition option{};
            option.key = Keep(KeyOf(*setting));
            option.desc = entry.label;
            option.info = setting->help;
            option.category_key = entry.category;
            if (setting->flag != nullptr) {
                option.values[0] = {"0", "Off"};
                option.values[1] = {"1", "On"};
                option.default_value = defaults.*setting->flag ? "1" : "0";
            } else {
                // A list of every value, which the frontend holds up to its limit.
                int at = 0;
                for (int value = setting->low; value <= setting->high && at < RETRO_NUM_CORE_OPTION_VALUES_MAX - 1;
                     ++value)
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

const Definitions& TheDefinitions() {
    static const Definitions definitions;
    return definitions;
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
    for (const SettingOption& entry : kSettingOptions) {
        const SettingInfo* setting = SettingNamed(entry.name);
        if (setting == nullptr) continue;
        values.settings += std::string(setting->name) + " = " + ValueOf(lookup, KeyOf(*setting).c_str()) + "\n";
    }
    if (ValueOf(lookup, kCombinationKey) == "fixed") {
        for (const char* key : kDigitKeys) values.commandLine += ValueOf(lookup, key);
    }
    return values;
}

std::vector<retro_core_option_display> OptionsShown(const OptionLookup& lookup) {
    const bool fixed = ValueOf(lookup, kCombinationKey) == "fixed";
    std::vector<retro_core_option_display> shown;
    for (const char* key : kDigitKeys) shown.push_back({key, fixed});
    return shown;
}

}  // namespace bax
