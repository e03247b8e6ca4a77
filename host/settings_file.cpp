// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/settings_file.h"

#include "host/system.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace bax {
namespace {

// A settings file is a few lines; anything this large is some other file.
constexpr std::uintmax_t kLargestFile = 64 * 1024;

}  // namespace

std::optional<SettingsFile> LoadSettingsFile(const std::string& path,
                                             std::vector<std::string>& warnings) {
    namespace fs = std::filesystem;
    const fs::path file = sys::FilePath(path);
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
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
    if (fs::file_size(file, error) > kLargestFile && !error) {
        warnings.push_back("bax: the settings file " + path + " is larger than 64 KiB; not reading it");
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    SettingsFile read{path, {}};
    if (in) read.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
        const int why = errno;
        warnings.push_back("bax: cannot read the settings file " + path + " (" +
                           (why != 0 ? std::strerror(why) : "read error") + ")");
        return std::nullopt;
    }
    return read;
}

}  // namespace bax
