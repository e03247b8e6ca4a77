// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/screenshot.h"

#include "host/png_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace bax {
namespace {

// Saves the machine's screen as a numbered PNG in the player's pictures folder and tells the
// result in one line on stderr. TakeScreenshot finds the folder from the environment and the
// user-dirs.dirs file; SaveScreenshot then composes the pixels and tries the numbers upwards until
// a name can be created. A failure comes back as a Screenshot whose line gives the reason, with
// `saved` not set here.
constexpr int kLastNumber = 999999;

std::string Variable(const Lookup& lookup, const char* name) {
    const char* value = lookup(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a quoted path,
// absolute or starting with $HOME, with backslash escapes. Empty if none.
std::string FromUserDirs(const std::string& file, const std::string& home) {
    // A file that cannot be opened needs no check: the first getline fails and the result stays
    // empty.
    std::ifstream in(file);
    std::string line;
    std::string found;
    while (std::getline(in, line)) {
        std::string_view text = line;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
        if (!text.starts_with(kKey)) continue;
        text.remove_prefix(kKey.size());
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The escaped character is taken as it stands, so \" adds a quote instead of closing
            // the value.
            if (text[i] == '\\' && i + 1 < text.size()) {
                value += text[++i];
            } else if (text[i] == '"') {
                closed = true;
                break;
            } else {
                value += text[i];
            }
        }
        if (!closed) continue;
        // Only the whole name counts, so $HOMEX is refused. The five characters of $HOME are
        // replaced: with home /home/user, $HOME/Pictures becomes /home/user/Pictures.
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (!value.starts_with('/')) {
            continue;
        }
        found = value;  // the last such line counts, as the shell would read it
    }
    return found;
}

// Completes a relative folder so that the player's line names the full path. When getcwd fails,
// the folder is returned as given, which open still resolves.
std::string Absolute(const std::string& folder) {
    if (folder.starts_with('/')) return folder;
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return folder;
    std::string here = buffer.data();
    if (folder == "." || folder.empty()) return here;
    return here + "/" + folder;
}

std::string Joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.ends_with('/')) return folder + name;
    return folder + "/" + name;
}

// Four digits at least, more when needed: 7 gives bax-0007.png and 12345 gives bax-12345.png.
std::string NameFor(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "bax-%04d.png", number);
    return name;
}

Screenshot Refused(const std::string& folder, const std::string& why) {
    Screenshot shot;
    shot.line = "bax: cannot save a screenshot in " + folder + " (" + why + ")";
    return shot;
}

}  // namespace

std::string PicturesFolder(const Lookup& lookup) {
    const std::string fromEnvironment = Variable(lookup, "XDG_PICTURES_DIR");
    if (fromEnvironment.starts_with('/') && IsFolder(fromEnvironment)) return fromEnvironment;

    const std::string home = Variable(lookup, "HOME");
    std::string config = Variable(lookup, "XDG_CONFIG_HOME");
    // A relative or unset XDG_CONFIG_HOME gives way to .config in the home folder; without a home
    // either, the file is not looked for.
    if (!config.starts_with('/')) config = home.empty() ? std::string() : home + "/.config";
    if (!config.empty()) {
        const std::string fromFile = FromUserDirs(config + "/user-dirs.dirs", home);
        if (IsFolder(fromFile)) return fromFile;
    }
    if (!home.empty() && IsFolder(home + "/Pictures")) return home + "/Pictures";
    return ".";
}

Screenshot SaveScreenshot(const pc98::Screen& screen, const std::string& folder) {
    const std::string where = Absolute(folder);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pc98::Compose(screen, pixels);

    for (int number = 1; number <= kLastNumber; ++number) {
        const std::string path = Joined(where, NameFor(number));
        // O_EXCL makes the test for a free name and its creation one step, so an existing picture
        // is never overwritten, even when two programs save at once.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a taken name is worth another number; a missing folder, say, would fail for
            // them all.
            if (errno == EEXIST) continue;
            return Refused(where, std::strerror(errno));
        }
        std::FILE* file = fdopen(fd, "wb");
        if (file == nullptr) {
            // Read before close and unlink, which may change errno.
            const std::string why = std::strerror(errno);
            close(fd);
            unlink(path.c_str());
            return Refused(where, why);
        }
        std::string error;
        bool written = WritePng(file, pc98::kWidth, pc98::kHeight, pixels, PngAlpha::Opaque, error);
        // Closing writes out what is still buffered, so a full disk may show only here. The file
        // is closed even after a failed write, whose own error is then kept.
        if (std::fclose(file) != 0 && written) {
            error = std::strerror(errno);
            written = false;
        }
        if (!written) {
            // No half-written picture is left behind under a name of ours.
            unlink(path.c_str());
            return Refused(where, error);
        }
        Screenshot shot;
        shot.saved = true;
        shot.path = path;
        shot.line = "bax: screenshot saved as " + path;
        return shot;
    }
    return Refused(where, "every name from " + NameFor(1) + " to " + NameFor(kLastNumber) +
                              " is taken");
}

void TakeScreenshot() {
    const std::string folder = PicturesFolder([](const char* name) { return std::getenv(name); });
    const Screenshot shot = SaveScreenshot(pc98::TheScreen(), folder);
    std::fprintf(stderr, "%s\n", shot.line.c_str());
    std::fflush(stderr);
}

}  // namespace bax
