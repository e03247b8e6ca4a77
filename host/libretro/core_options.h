// SPDX-License-Identifier: GPL-2.0-or-later
// The core's options, as a libretro frontend lists them in its menu: the
// host's settings a player may change there, whose names, values and
// defaults come from the one table of settings (host/core/settings.h), and
// the combination, at random or four digits of the player's own, as the
// desktop's command line gives it.
#pragma once

#include "host/core/settings.h"

#include <libretro.h>

#include <functional>
#include <string>
#include <vector>

namespace bax {

// What the options say.
struct OptionValues {
    std::string settings;     // "name = value" lines, as the settings file has them
    std::string commandLine;  // "" for a combination at random, else its four digits
    bool operator==(const OptionValues&) const = default;
};

// Looks an option's value up by its key; null when the frontend has none.
using OptionLookup = std::function<const char*(const char* key)>;

// The same options in each of the three forms a frontend may take, made
// once: RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2 (with categories),
// SET_CORE_OPTIONS (version 1: no categories) and the legacy SET_VARIABLES
// ("Label; default|value|value", no labels for the values, no help).
const retro_core_options_v2& OptionDefinitions();
const retro_core_option_definition* OptionDefinitionsV1();
const retro_variable* OptionVariables();

// The options' values; a value the frontend does not have, or one that
// is no value of its option, is the option's default.
OptionValues ReadOptions(const OptionLookup& lookup);

// The settings' lines the options make for `settings`, as ReadOptions
// makes them: the settings a run of the core can have, in those words.
std::string OptionsSettingsText(const Settings& settings);

// The digits' options, shown only while the combination is fixed.
std::vector<retro_core_option_display> OptionsShown(const OptionLookup& lookup);

// A frontend's language (RETRO_ENVIRONMENT_GET_LANGUAGE's retro_language)
// as a language tag ("ja", "pt_BR"); English for one it does not know.
const char* FrontendLanguageTag(unsigned language);

// Makes the language of the host's texts the one the options choose, else
// the frontend's (a tag of FrontendLanguageTag). The options' labels are
// made in the language in use when they are first asked for.
void UseLanguageOf(const OptionValues& values, const std::string& frontendLanguage);

}  // namespace bax
