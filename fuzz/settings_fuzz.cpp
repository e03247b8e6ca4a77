// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file with any bytes, up to the 64 KiB the program reads, read
// as the program reads it: its bytes turned into text (UTF-8, or UTF-16
// after its mark), then its lines. Every setting comes out in its range; each
// warning is one line a terminal shows as it is, naming the file and a line
// it has; a variable always wins over the file; and the same text saved as
// UTF-16, either way round, reads the same as in UTF-8.
#include "host/core/file_text.h"
#include "host/core/settings.h"
#include "host/core/texts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const std::string kPath = "/home/player/.config/bax/bax.conf";

[[noreturn]] void Broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// The next character of UTF-8 text at `at`, moving past it; -1 for bytes
// that are no character (cut short, too long, a surrogate, past U+10FFFF).
long NextCharacter(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t first = byte(at);
    int length = first < 0x80                     ? 1
                 : first >= 0xC2 && first <= 0xDF ? 2
                 : first >= 0xE0 && first <= 0xEF ? 3
                 : first >= 0xF0 && first <= 0xF4 ? 4
                                                  : 0;
    if (length == 0 || at + length > text.size()) return ++at, -1;
    long c = length == 1 ? first : first & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return ++at, -1;
        c = c << 6 | (byte(at + i) & 0x3F);
    }
    at += length;
    const long lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < lowest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return -1;
    return c;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();)
        if (NextCharacter(text, at) < 0) return false;
    return true;
}

// Valid UTF-8 as UTF-16 with its mark, as Notepad writes it.
std::string Utf16(std::string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const auto unit = [&](long u) {
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    };
    for (std::size_t at = 0; at < text.size();) {
        const long c = NextCharacter(text, at);
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

struct Read {
    bax::Settings settings;
    std::vector<std::string> warnings;
};

Read ReadWith(std::string_view bytes, const bax::Lookup& environment) {
    Read read;
    read.settings =
        bax::ReadSettings(environment, bax::SettingsFile{kPath, std::string(bytes)}, read.warnings);
    return read;
}

const bax::Lookup kNoVariables = [](const char*) -> const char* { return nullptr; };

// Every variable set, to a value it takes: 1 for a switch, the last of a
// choice's words, a number inside the range otherwise; and the settings
// that gives.
std::string ValueFor(const bax::SettingInfo& setting) {
    if (setting.choice != nullptr) return setting.choices().back();
    return std::to_string(setting.flag != nullptr ? 1 : (setting.low + setting.high) / 2 + 1);
}

const bax::Lookup kEveryVariable = [](const char* name) -> const char* {
    static std::vector<std::pair<std::string, std::string>> values;
    if (values.empty())
        for (const bax::SettingInfo& setting : bax::AllSettings())
            values.emplace_back(bax::VariableOf(setting), ValueFor(setting));
    for (const auto& [variable, value] : values)
        if (variable == name) return value.c_str();
    return nullptr;
};

bax::Settings EveryVariablesSettings() {
    bax::Settings settings;
    for (const bax::SettingInfo& setting : bax::AllSettings()) {
        if (setting.flag != nullptr) settings.*setting.flag = true;
        if (setting.number != nullptr) settings.*setting.number = std::stoi(ValueFor(setting));
        if (setting.choice != nullptr) settings.*setting.choice = ValueFor(setting);
    }
    settings.scaleAsked = true;
    return settings;
}

void CheckWarnings(const Read& read, std::size_t lines, bool utf8) {
    if (read.warnings.size() > lines) Broken("more warnings than the file has lines");
    for (const std::string& warning : read.warnings) {
        if (!warning.starts_with("bax: " + kPath + ":")) Broken("a warning that names no file", warning);
        const std::size_t number = std::strtoul(warning.c_str() + 6 + kPath.size(), nullptr, 10);
        if (number < 1 || number > lines) Broken("a warning of a line the file does not have", warning);
        // The line's text is quoted and cut short: the file may hold no
        // more than a terminal's line of the warning.
        if (warning.size() > kPath.size() + 600) Broken("a warning longer than a line", warning);
        for (const char c : warning)
            if (static_cast<std::uint8_t>(c) < 0x20 || c == 0x7F)
                Broken("a control byte in a warning", warning);
        if (utf8 && !IsUtf8(warning)) Broken("a warning of UTF-8 text that is not UTF-8", warning);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024) return 0;  // the program reads no larger file
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string text = bax::FileText(bytes);
    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    const bool utf8 = IsUtf8(text);
    if (utf16 && !utf8) Broken("UTF-16 turned into something that is not UTF-8");
    std::size_t lines = text.empty() ? 0 : 1;
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
        if (at + 1 < text.size()) ++lines;

    const Read plain = ReadWith(bytes, kNoVariables);
    const bax::Settings& s = plain.settings;
    if (s.scale < bax::kMinScale || s.scale > bax::kMaxScale) Broken("a scale out of its range");
    if (s.volume < 0 || s.volume > 100) Broken("a volume out of its range");
    bool known = s.language.empty();
    for (const bax::LanguageInfo& language : bax::Languages()) known = known || s.language == language.code;
    if (!known) Broken("a language the catalogue does not have", s.language);
    if (s.scaleAsked && text.find("scale") == std::string::npos)
        Broken("a scale asked for by a file that names none");
    CheckWarnings(plain, lines, utf8);

    // The variables win over whatever the file says, and add no warning of their own.
    const Read overruled = ReadWith(bytes, kEveryVariable);
    static const bax::Settings expected = EveryVariablesSettings();
    if (!(overruled.settings == expected)) Broken("a file's setting won over its variable");
    if (overruled.warnings != plain.warnings) Broken("the variables changed the file's warnings");

    // The same text saved as UTF-16 either way round, or as UTF-8 with its
    // mark, is the same text and the same settings, warnings and all.
    if (utf8) {
        for (const std::string& saved : {Utf16(text, false), Utf16(text, true), "\xEF\xBB\xBF" + text}) {
            if (bax::FileText(saved) != text) Broken("the text saved another way reads otherwise");
            const Read again = ReadWith(saved, kNoVariables);
            if (!(again.settings == plain.settings) || again.warnings != plain.warnings)
                Broken("the text saved another way gives other settings");
        }
    }
    return 0;
}
