// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/core/settings.h"

#include "host/core/file_text.h"
#include "host/core/texts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <utility>

namespace bax {
namespace {

std::vector<std::string> LanguageCodes() {
    std::vector<std::string> codes;
    for (const LanguageInfo& language : Languages()) codes.emplace_back(language.code);
    return codes;
}

const SettingInfo kSettings[] = {
    {"scale", &Settings::scale, nullptr, kMinScale, kMaxScale,
     N_("the window's scale of the 640 x 400 screen")},
    {"fullscreen", nullptr, &Settings::fullScreen, 0, 1, N_("start in full screen")},
    {"fast", nullptr, &Settings::fast, 0, 1, N_("leave out the machine's pace")},
    {"show_click", nullptr, &Settings::showClick, 0, 1, N_("a sign beside the lock while the beeper sounds"),
     N_("See the click"), N_("A sign lights up beside the lock while the beeper sounds.")},
    {"show_selected", nullptr, &Settings::showSelected, 0, 1, N_("a mark under the selected dial"),
     N_("Show the selected dial"), N_("A mark stands under the digit of the dial that is picked.")},
    {"hold", nullptr, &Settings::hold, 0, 1, N_("keep the opened lock until a key, click or button"),
     N_("Hold the opened lock"),
     N_("The opened lock stays until a key, a click, a tap or a controller's button.")},
    {"volume", &Settings::volume, nullptr, 0, 100, N_("the beeper's loudness in percent"), N_("Volume"),
     N_("The beeper's loudness in percent: 100 as the machine sounded, 0 silent.")},
    {"speak", nullptr, &Settings::speak, 0, 1, N_("speak the dials, for a player who cannot see"),
     N_("Speak the dials"),
     N_("Each dial picked and each digit turned to is said, for a player who cannot see the screen.")},
    {"language", nullptr, nullptr, 0, 0, N_("the language bax writes and speaks in"), N_("Language"),
     N_("The language of bax's words and of the spoken dials: the system's, or one of these."),
     &Settings::language, LanguageCodes},
};

// The words a choice takes, as a warning lists them: "en, ja".
std::string ChoicesOf(const SettingInfo& entry) {
    std::string words;
    for (const std::string& word : entry.choices()) words += (words.empty() ? "" : ", ") + word;
    return words;
}

std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// `text` in double quotes as it may stand in one line of a terminal: control
// bytes written as \xNN, and a long text cut short, between two characters
// of UTF-8 rather than inside one.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kLongest = 80;
    std::size_t end = text.size();
    if (end > kLongest) {
        end = kLongest;
        // A UTF-8 character's bytes after its first are 10xxxxxx; there are three at most.
        for (int back = 0; back < 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++back) --end;
    }
    std::string quoted = "\"";
    for (std::size_t i = 0; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F || byte == '"' || byte == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(byte);
        }
    }
    if (text.size() > kLongest) quoted += "...";
    return quoted + "\"";
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Puts `text` into the entry's setting; when it cannot be used, says why
// after `what` (where the value came from) and leaves the setting as it was.
void Apply(const SettingInfo& entry, std::string_view text, const std::string& what, Settings& settings,
           std::vector<std::string>& warnings) {
    if (entry.choice != nullptr) {
        if (const char* language = LanguageOfSetting(text)) {
            settings.*entry.choice = language;
        } else {
            const std::string& now = settings.*entry.choice;
            warnings.push_back("bax: " + Fill(_("{what} is no language code ({codes}); using {language}"),
                                              {{"what", what},
                                               {"codes", ChoicesOf(entry)},
                                               {"language", now.empty() ? _("the system's") : now}}));
        }
        return;
    }
    const std::optional<int> value = WholeNumber(text);
    const bool usable = value && *value >= entry.low && *value <= entry.high;
    if (entry.number != nullptr) {
        if (usable) {
            settings.*entry.number = *value;
            if (entry.number == &Settings::scale) settings.scaleAsked = true;
        } else {
            warnings.push_back("bax: " +
                               Fill(_("{what} is not a whole number from {low} to {high}; using {value}"),
                                    {{"what", what},
                                     {"low", std::to_string(entry.low)},
                                     {"high", std::to_string(entry.high)},
                                     {"value", std::to_string(settings.*entry.number)}}));
        }
    } else if (usable && (text == "0" || text == "1")) {
        settings.*entry.flag = *value == 1;
    } else {
        warnings.push_back("bax: " + Fill(_("{what} is neither 0 nor 1; using {value}"),
                                          {{"what", what}, {"value", settings.*entry.flag ? "1" : "0"}}));
    }
}

// For a name the file does not know: the one meant, when it is a setting's
// variable or a setting in capitals.
std::string Hint(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (const SettingInfo& entry : kSettings) {
        const std::string variable = VariableOf(entry);
        if (upper == variable) return Fill(_(" (in the file it is {name})"), {{"name", entry.name}});
        if ("BAX_" + upper == variable)
            return Fill(_(" (names are in lower case: {name})"), {{"name", entry.name}});
    }
    return {};
}

void ReadFile(const SettingsFile& file, Settings& settings, std::vector<std::string>& warnings) {
    const std::string decoded = FileText(file.text);
    std::string_view text = decoded;
    int number = 0;
    while (!text.empty()) {
        ++number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        // A # starts a comment, on a line of its own or after a setting.
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const std::string where = file.path + ":" + std::to_string(number) + ": ";
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            warnings.push_back(
                "bax: " + where +
                Fill(_("{line} is no setting (name = value); ignoring the line"), {{"line", Quoted(line)}}));
            continue;
        }
        const std::string_view name = Trimmed(line.substr(0, equals));
        const SettingInfo* entry = nullptr;
        for (const SettingInfo& candidate : kSettings) {
            if (name == candidate.name) entry = &candidate;
        }
        if (entry == nullptr) {
            warnings.push_back("bax: " + where +
                               Fill(_("no setting is called {name}{hint}; ignoring the line"),
                                    {{"name", Quoted(name)}, {"hint", Hint(name)}}));
            continue;
        }
        Apply(*entry, Trimmed(line.substr(equals + 1)), where + Quoted(line), settings, warnings);
    }
}

}  // namespace

std::span<const SettingInfo> AllSettings() { return kSettings; }

std::string VariableOf(const SettingInfo& setting) {
    std::string variable = "BAX_";
    for (const char* c = setting.name; *c != 0; ++c)
        variable += *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    return variable;
}

std::string SettingsHelp() {
    const Settings defaults;
    struct Line {
        std::string name, range, fallback;
    };
    std::vector<Line> lines;
    // The descriptions' column: past the widest range, counted as a terminal
    // shows it (a wide character takes two), so that they line up in each language.
    std::size_t column = 23;
    for (const SettingInfo& setting : kSettings) {
        Line line{"  " + std::string(setting.name), "", ""};
        if (setting.choice != nullptr) {
            // Not the words themselves, which grow with the catalogue: a
            // language is a code, as the warning for a wrong one lists them.
            // Translators: the values of the language setting in the help's table of settings: one
            // short word, as the table's column widens to fit it.
            line.range = _("code");
            line.fallback = _("the system's");
        } else if (setting.flag != nullptr) {
            line.range = "0/1";
            line.fallback = defaults.*setting.flag ? "1" : "0";
        } else {
            line.range = std::to_string(setting.low) + "-" + std::to_string(setting.high);
            line.fallback = std::to_string(defaults.*setting.number);
        }
        line.name.resize(17, ' ');
        column = std::max(column, line.name.size() + Columns(line.range) + 1);
        lines.push_back(std::move(line));
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // Translators: a setting's line of the help: what it does, and the value it has unless set.
        text += line.name + line.range + std::string(column - line.name.size() - Columns(line.range), ' ') +
                Fill(_("{help} ({default})"), {{"help", _(kSettings[i].help)}, {"default", line.fallback}}) +
                "\n";
    }
    return text;
}

const char* LanguageOfSetting(std::string_view value) {
    // A locale's or a browser's tag: letters first, then a region, a
    // script, a codeset or a modifier.
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const std::size_t letters = std::min(value.find_first_not_of(kLetters), value.size());
    if (letters < 2 || letters > 3 || value.size() > 64) return nullptr;
    if (letters < value.size() && std::string_view("-_.@").find(value[letters]) == std::string_view::npos)
        return nullptr;
    if (value.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.@") !=
        std::string_view::npos)
        return nullptr;
    const std::string tag(value);
    return LanguageFor(std::span<const std::string>(&tag, 1));
}

Settings ReadSettings(const Lookup& environment, const std::optional<SettingsFile>& file,
                      std::vector<std::string>& warnings) {
    Settings settings;
    if (file) ReadFile(*file, settings, warnings);
    for (const SettingInfo& entry : kSettings) {
        const std::string variable = VariableOf(entry);
        const char* raw = environment(variable.c_str());
        if (raw == nullptr) continue;
        const std::string_view text = Trimmed(raw);
        if (text.empty()) continue;
        Apply(entry, text, variable + "=" + Quoted(raw), settings, warnings);
    }
    return settings;
}

Settings SettingsFromText(const std::string& source, const std::string& text,
                          std::vector<std::string>& warnings) {
    return ReadSettings([](const char*) -> const char* { return nullptr; }, SettingsFile{source, text},
                        warnings);
}

}  // namespace bax
