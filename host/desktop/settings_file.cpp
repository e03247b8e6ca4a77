// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/settings_file.h"

#include "host/core/texts.h"
#include "host/system/system.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace bax {
namespace {

// A settings file is a few lines; anything this large is some other file.
constexpr std::uintmax_t kLargestFile = 64 * 1024;

// Notepad saves "bax.conf" as "bax.conf.txt" unless told "All files", and
// Explorer hides the ".txt": the player sees the right name on a file that
// is never read. It is not read here either, so that the settings file has
// one name only, but one line says what to do.
void WarnOfTxt(const std::string& path, bool fileThere, std::vector<std::string>& warnings) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(sys::FilePath(path + ".txt"), error)) return;
    const std::string name = path.substr(path.find_last_of("/\\") + 1);
    if (fileThere) {
        warnings.push_back("bax: " +
                           Fill(_("{path}.txt is not read, only {name} beside it: move its settings into "
                                  "{name} and remove it"),
                                {{"path", path}, {"name", name}}));
    } else {
        warnings.push_back("bax: " +
                           Fill(_("{path}.txt is not read: rename it {name}, without .txt (Notepad adds "
                                  "it unless the type is \"All files\")"),
                                {{"path", path}, {"name", name}}));
    }
}

}  // namespace

std::optional<SettingsFile> LoadSettingsFile(const std::string& path, std::vector<std::string>& warnings) {
    namespace fs = std::filesystem;
    const fs::path file = sys::FilePath(path);
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    WarnOfTxt(path, status.type() != fs::file_type::not_found, warnings);
    if (status.type() == fs::file_type::not_found) return std::nullopt;
    if (error) {
        warnings.push_back("bax: " + Fill(_("cannot read the settings file {path} ({why})"),
                                          {{"path", path}, {"why", error.message()}}));
        return std::nullopt;
    }
    // A folder, a pipe or a device in its place is not read: a pipe would
    // hold the start of the game until someone wrote to it.
    if (status.type() != fs::file_type::regular) {
        warnings.push_back(
            "bax: " + Fill(_("the settings file {path} is not a file; not reading it"), {{"path", path}}));
        return std::nullopt;
    }
    if (fs::file_size(file, error) > kLargestFile && !error) {
        warnings.push_back("bax: " + Fill(_("the settings file {path} is larger than 64 KiB; not reading it"),
                                          {{"path", path}}));
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    SettingsFile read{path, {}};
    if (in) read.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        const int why = errno;
        warnings.push_back("bax: " +
                           Fill(_("cannot read the settings file {path} ({why})"),
                                {{"path", path}, {"why", why != 0 ? std::strerror(why) : _("read error")}}));
        return std::nullopt;
    }
    return read;
}

Settings LoadSettings(const Lookup& environment, const std::string& path,
                      std::vector<std::string>& warnings) {
    const std::vector<std::string> wanted = sys::UserLanguages(environment);
    // The language is known only once the settings are read: read in
    // another, they are read again in it, so that every warning is.
    for (bool again = false;; again = true) {
        std::vector<std::string> said;
        std::optional<SettingsFile> file;
        if (!path.empty()) file = LoadSettingsFile(path, said);
        Settings settings = ReadSettings(environment, file, said);
        const char* language = ChooseLanguage(settings.language, wanted);
        if (again || std::string_view(language) == LanguageInUse()) {
            warnings.insert(warnings.end(), said.begin(), said.end());
            return settings;
        }
        UseLanguage(language);
    }
}

}  // namespace bax
