// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/settings.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace bax {
namespace {

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A 0/1 switch; anything else is reported and leaves the default.
void ReadSwitch(const Lookup& lookup, const char* name, bool& value,
                std::vector<std::string>& warnings) {
    const char* raw = lookup(name);
    if (raw == nullptr) return;
    const std::string_view text = Trimmed(raw);
    if (text.empty()) return;
    if (text == "1") {
        value = true;
    } else if (text == "0") {
        value = false;
    } else {
        warnings.push_back(std::string("bax: ") + name + "=\"" + raw +
                           "\" is neither 0 nor 1; ignoring it");
    }
}

}  // namespace

Settings ReadSettings(const Lookup& lookup, std::vector<std::string>& warnings) {
    Settings settings;
    if (const char* raw = lookup("BAX_SCALE")) {
        const std::string_view text = Trimmed(raw);
        if (!text.empty()) {
            const std::optional<int> scale = WholeNumber(text);
            if (scale && *scale >= kMinScale && *scale <= kMaxScale) {
                settings.scale = *scale;
            } else {
                warnings.push_back("bax: BAX_SCALE=\"" + std::string(raw) +
                                   "\" is not a whole number from " + std::to_string(kMinScale) +
                                   " to " + std::to_string(kMaxScale) + "; using " +
                                   std::to_string(settings.scale));
            }
        }
    }
    ReadSwitch(lookup, "BAX_FULLSCREEN", settings.fullScreen, warnings);
    ReadSwitch(lookup, "BAX_FAST", settings.fast, warnings);
    return settings;
}

}  // namespace bax
