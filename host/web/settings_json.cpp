// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/web/settings_json.h"

#include "host/core/texts.h"

#include <cstdio>
#include <string_view>

namespace bax {
namespace {

// `text` as a JSON string: quotes, backslashes and control bytes escaped,
// the rest (UTF-8 included) as it is.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative, pass the test below
        // 0x20 and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace

std::string MenuSettingsJson(std::span<const SettingInfo> table) {
    const Settings defaults;
    std::string json = "[";
    for (const SettingInfo& setting : table) {
        if (setting.label == nullptr) continue;
        // The opening bracket alone has size 1, so the first setting written gets no comma, even
        // after unlabelled ones were skipped.
        if (json.size() > 1) json += ",";
        // Taken before flag and number are looked at, so a setting with choices needs neither.
        if (setting.choice != nullptr) {
            // The language: each of the catalogue's by its code and its own name.
            std::string choices;
            for (const LanguageInfo& language : Languages())
                choices += std::string(choices.empty() ? "" : ",") + "[" + Quoted(language.code) + "," +
                           Quoted(language.name) + "]";
            json += "{\"name\":" + Quoted(setting.name) + ",\"label\":" + Quoted(setting.label) +
                    ",\"about\":" + Quoted(setting.about != nullptr ? setting.about : "") + ",\"choices\":[" +
                    choices + "],\"default\":\"\"}";
            continue;
        }
        const bool flag = setting.flag != nullptr;
        // Both are pointers to members, read from a default-made Settings. A setting that gets
        // here without a flag must have a number, as nothing checks it. A flag's default is
        // written as 1 or 0, not as true or false.
        const int fallback = flag ? (defaults.*setting.flag ? 1 : 0) : defaults.*setting.number;
        json += "{\"name\":" + Quoted(setting.name) + ",\"label\":" + Quoted(setting.label) +
                ",\"about\":" + Quoted(setting.about != nullptr ? setting.about : "") +
                ",\"flag\":" + (flag ? "true" : "false") + ",\"low\":" + std::to_string(setting.low) +
                ",\"high\":" + std::to_string(setting.high) + ",\"default\":" + std::to_string(fallback) +
                "}";
    }
    return json + "]";
}

}  // namespace bax
