// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/settings.h"

#include "host/system.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace bax {
namespace {

// A settings file is a few lines; anything this large is some other file.
constexpr std::uintmax_t kLargestFile = 64 * 1024;

// Exactly one of `number` and `flag` is set in each row. Apply tests `number` first and otherwise
// goes through `flag` unchecked, so a row with neither would use a null member pointer. Flag rows
// keep the default range 0 to 1, which Apply's range check relies on.
struct Entry {
    const char* name;      // in the file
    const char* variable;  // in the environment
    int Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
    int low = 0, high = 1;
};

// ReadFile, ReadSettings and Hint all walk this table, so one row makes a setting known to the
// file, the environment and the hints. Hint expects each variable to be BAX_ followed by the file
// name in capitals.
const Entry kEntries[] = {
    {"scale", "BAX_SCALE", &Settings::scale, nullptr, kMinScale, kMaxScale},
    {"fullscreen", "BAX_FULLSCREEN", nullptr, &Settings::fullScreen},
    {"fast", "BAX_FAST", nullptr, &Settings::fast},
    {"show_click", "BAX_SHOW_CLICK", nullptr, &Settings::showClick},
    {"show_selected", "BAX_SHOW_SELECTED", nullptr, &Settings::showSelected},
    {"hold", "BAX_HOLD", nullptr, &Settings::hold},
    {"volume", "BAX_VOLUME", &Settings::volume, nullptr, 0, 100},
};

// The result is a view into `text`, so it must not outlive it. The carriage return among the
// blanks lets files with Windows line ends read the same.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    // Some non-blank character exists here, so the second search cannot fail: for "  3\r" both
    // searches give 2, and the length is 2 - 2 + 1 = 1.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// `text` in double quotes as it may stand in one line of a terminal: control
// bytes written as \xNN, and a long text cut short.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kLongest = 80;
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and pass for control
        // bytes; they are copied as they are.
        const auto byte = static_cast<unsigned char>(text[i]);
        // The quote and the backslash are escaped too, so a quote inside cannot look like the end
        // of the text, nor a typed \x41 like an escape.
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

// Digits with an optional minus, and nothing else: from_chars takes no leading blank or plus sign,
// and reports an empty text or a number too large for int as an error.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that does not fit, so "3x" yields 3 with no error; only
    // the end check turns it away.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Puts `text` into the entry's setting; when it cannot be used, says why
// after `what` (where the value came from) and leaves the setting as it was.
void Apply(const Entry& entry, std::string_view text, const std::string& what, Settings& settings,
           std::vector<std::string>& warnings) {
    const std::optional<int> value = WholeNumber(text);
    const bool usable = value && *value >= entry.low && *value <= entry.high;
    if (entry.number != nullptr) {
        if (usable) {
            settings.*entry.number = *value;
            // Set even when the value equals the default, so that a scale of 2 that was asked for
            // can be told from one nobody chose.
            if (entry.number == &Settings::scale) settings.scaleAsked = true;
        } else {
            // The value named is the one in force, not always the default: with scale = 3 in the
            // file and BAX_SCALE=9, the warning ends in "using 3".
            warnings.push_back("bax: " + what + " is not a whole number from " +
                               std::to_string(entry.low) + " to " + std::to_string(entry.high) +
                               "; using " + std::to_string(settings.*entry.number));
        }
    } else if (usable && (text == "0" || text == "1")) {
        settings.*entry.flag = *value == 1;
    } else {
        warnings.push_back("bax: " + what + " is neither 0 nor 1; using " +
                           (settings.*entry.flag ? "1" : "0"));
    }
}

// For a name the file does not know: the one meant, when it is a setting's
// variable or a setting in capitals.
std::string Hint(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    for (const Entry& entry : kEntries) {
        // Catches a variable's name used in the file, in either case: "bax_scale" becomes
        // "BAX_SCALE" and is answered with "scale".
        if (upper == entry.variable) return std::string(" (in the file it is ") + entry.name + ")";
        if ("BAX_" + upper == entry.variable) return std::string(" (names are in lower case: ") + entry.name + ")";
    }
    return {};
}

void ReadFile(const SettingsFile& file, Settings& settings, std::vector<std::string>& warnings) {
    std::string_view text = file.text;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Some editors put this mark at the start of a UTF-8 file; left in, it would become part of
    // the first line's name or hide that the line is blank.
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    int number = 0;
    while (!text.empty()) {
        ++number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Dropping the newline along with the line makes every pass shorten `text`, so the loop
        // ends; a last line without a newline takes all that is left.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        // A # starts a comment, on a line of its own or after a setting.
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const std::string where = file.path + ":" + std::to_string(number) + ": ";
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            warnings.push_back("bax: " + where + Quoted(line) +
                               " is no setting (name = value); ignoring the line");
            continue;
        }
        // The split is at the first equals sign, so a second one lands in the value: "scale = 3 =
        // 4" gives "3 = 4", which Apply refuses.
        const std::string_view name = Trimmed(line.substr(0, equals));
        const Entry* entry = nullptr;
        for (const Entry& candidate : kEntries) {
            if (name == candidate.name) entry = &candidate;
        }
        if (entry == nullptr) {
            warnings.push_back("bax: " + where + "no setting is called " + Quoted(name) +
                               Hint(name) + "; ignoring the line");
            continue;
        }
        // Lines are applied as they come, so a later usable line for the same setting wins. An
        // empty value, as in "scale =", is warned about, unlike an empty variable.
        Apply(*entry, Trimmed(line.substr(equals + 1)), where + Quoted(line), settings, warnings);
    }
}

}  // namespace

std::optional<SettingsFile> LoadSettingsFile(const std::string& path,
                                             std::vector<std::string>& warnings) {
    namespace fs = std::filesystem;
    const fs::path file = sys::FilePath(path);
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // Tested before `error`, which may be set for a missing file as well; the other way round,
    // having no settings file could bring a warning.
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    if (error) {
        warnings.push_back("bax: cannot read the settings file " + path + " (" + error.message() + ")");
        return std::nullopt;
    }
    // A folder, a pipe or a device in its place is not read: a pipe would
    // hold the start of the game until someone wrote to it.
    if (status.type() != fs::file_type::regular) {
        warnings.push_back("bax: the settings file " + path + " is not a file; not reading it");
        return std::nullopt;
    }
    // On failure file_size returns the largest possible value, so `error` must be looked at too,
    // or the file would be called too large. Exactly 65536 bytes still pass.
    if (fs::file_size(file, error) > kLargestFile && !error) {
        warnings.push_back("bax: the settings file " + path + " is larger than 64 KiB; not reading it");
        return std::nullopt;
    }
    // Cleared so that an errno left by some earlier call is not reported as the reason for this
    // one.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    SettingsFile read{path, {}};
    if (in) read.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        // Copied before the message is built, since the string work may change errno. Streams need
        // not set it, hence the plain "read error" for 0.
        const int why = errno;
        warnings.push_back("bax: cannot read the settings file " + path + " (" +
                           (why != 0 ? std::strerror(why) : "read error") + ")");
        return std::nullopt;
    }
    return read;
}

Settings ReadSettings(const Lookup& environment, const std::optional<SettingsFile>& file,
                      std::vector<std::string>& warnings) {
    Settings settings;
    // The file goes first so that the environment, applied through the same Apply, overwrites it;
    // an unusable variable therefore leaves the file's value standing.
    if (file) ReadFile(*file, settings, warnings);
    for (const Entry& entry : kEntries) {
        const char* raw = environment(entry.variable);
        if (raw == nullptr) continue;
        const std::string_view text = Trimmed(raw);
        if (text.empty()) continue;
        // The warning shows the variable as it was set, blanks included, while the value applied
        // is the trimmed one.
        Apply(entry, text, std::string(entry.variable) + "=" + Quoted(raw), settings, warnings);
    }
    return settings;
}

Settings ReadSettings(const Lookup& environment, std::vector<std::string>& warnings) {
    return ReadSettings(environment, std::nullopt, warnings);
}

}  // namespace bax
