// SPDX-License-Identifier: GPL-2.0-or-later
// The libretro core's options with any values a frontend may hold for them:
// the bytes are the values, one for each option in the order the core
// declares them, split at each zero byte (past the last one, the frontend
// has none). Whatever they are, the run gets only values its options list
// (the settings' lines all taken without a warning, the combination at
// random or four digits), the digits are shown exactly when the run takes
// them, and reading again what the run took gives the same, so that the
// frontend's menu, which shows a value none of an option's as its default,
// and the run agree.
#include "host/core/settings.h"
#include "host/libretro/core_options.h"

#include <libretro.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

bool IsDigits(const std::string& text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::map<std::string, std::string> held;
    std::size_t at = 0;
    for (const retro_core_option_v2_definition* option = bax::OptionDefinitions().definitions;
         option->key != nullptr && at <= bytes.size(); ++option) {
        const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
        held[option->key] = std::string(bytes.substr(at, end - at));
        at = end + 1;
    }
    const auto lookup = [&](const char* key) -> const char* {
        const auto found = held.find(key);
        return found == held.end() ? nullptr : found->second.c_str();
    };

    const bax::OptionValues read = bax::ReadOptions(lookup);
    std::vector<std::string> warnings;
    const bax::Settings settings = bax::SettingsFromText("core options", read.settings, warnings);
    if (!warnings.empty()) Broken("a setting the settings reader does not take", warnings.front());
    // A save state takes its start's settings only as the options write them.
    if (bax::OptionsSettingsText(settings) != read.settings)
        Broken("settings the options write otherwise than they read", read.settings);
    if (!read.commandLine.empty() && (read.commandLine.size() != 4 || !IsDigits(read.commandLine)))
        Broken("a combination that is not four digits", read.commandLine);
    for (const retro_core_option_display& shown : bax::OptionsShown(lookup))
        if (shown.visible != !read.commandLine.empty())
            Broken("a digit shown while the run takes none", shown.key);

    // What the run took, held by the frontend, reads the same again.
    std::map<std::string, std::string> taken;
    std::size_t line = 0;
    while (line < read.settings.size()) {
        const std::size_t end = read.settings.find('\n', line);
        const std::string text = read.settings.substr(line, end - line);
        const std::size_t equals = text.find(" = ");
        if (equals == std::string::npos) Broken("a settings line with no value", text);
        taken["bax_" + text.substr(0, equals)] = text.substr(equals + 3);
        line = end == std::string::npos ? read.settings.size() : end + 1;
    }
    taken["bax_combination"] = read.commandLine.empty() ? "random" : "fixed";
    for (std::size_t digit = 0; digit < read.commandLine.size(); ++digit)
        taken["bax_digit_" + std::to_string(digit + 1)] = std::string(1, read.commandLine[digit]);
    const auto again = bax::ReadOptions([&](const char* key) -> const char* {
        const auto found = taken.find(key);
        return found == taken.end() ? nullptr : found->second.c_str();
    });
    if (!(again == read))
        Broken("the values the run took read otherwise", again.settings + again.commandLine);
    return 0;
}
