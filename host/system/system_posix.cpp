// SPDX-License-Identifier: GPL-2.0-or-later
// The host's system on Linux and its kin (and the web page's, for its clock).
#include "host/system/system.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string_view>

namespace bax::sys {
namespace {

std::string Variable(const Lookup& lookup, const char* name) {
    const char* value = lookup(name);
    return value == nullptr ? std::string() : std::string(value);
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// $XDG_CONFIG_HOME when it is absolute, else ~/.config; empty without a home.
std::string ConfigHome(const Lookup& lookup) {
    std::string config = Variable(lookup, "XDG_CONFIG_HOME");
    if (config.starts_with('/')) return config;
    const std::string home = Variable(lookup, "HOME");
    return home.empty() ? std::string() : home + "/.config";
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a quoted path,
// absolute or starting with $HOME, with backslash escapes. Empty if none.
std::string FromUserDirs(const std::string& file, const std::string& home) {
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
        if (value == "$HOME" || value.starts_with("$HOME/")) {
            if (home.empty()) continue;
            value.replace(0, 5, home);
        } else if (!value.starts_with('/')) {
            continue;
        }
        found = value;  // the last such line counts, as the shell would read it
    }
    return found;
}

// SDL turns SIGINT and SIGTERM into SDL_QUIT; a hang-up ends the run too,
// noticed at the next wait (a signal handler may do no more than this).
volatile std::sig_atomic_t hungUp = 0;

extern "C" void OnHangUp(int) { hungUp = 1; }

extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

std::vector<std::string> StartProgram(int argc, char* argv[]) {
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

bool WriteText(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

void ReportFailure(const std::string& line) { WriteLine(line); }

void CatchEndRequests() {
    // Left alone when ignored, so that nohup keeps the game running.
    struct sigaction old {};
    if (sigaction(SIGHUP, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

bool EndRequested() { return hungUp != 0; }

HeldStderr::HeldStderr() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (file_ != nullptr) saved_ = dup(STDERR_FILENO);
    if (saved_ >= 0) dup2(fileno(file_), STDERR_FILENO);
}

std::string HeldStderr::Release() {
    std::string text;
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        std::rewind(file_);
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
    }
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    return text;
}

const char* VideoDriversToTry(const Lookup& lookup) {
    const char* runtime = lookup("XDG_RUNTIME_DIR");
    const char* wayland = lookup("WAYLAND_DISPLAY");
    if ((runtime != nullptr && *runtime != 0) || (wayland != nullptr && wayland[0] == '/')) return nullptr;
    return "x11,kmsdrm,offscreen";
}

namespace {

// Whether a stream socket of this machine at `path` (in the abstract
// namespace when it starts with a zero byte) takes a connection.
bool SocketListens(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) return false;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    // A queue too full for one more is a server there all the same.
    const bool listens =
        connect(socket, reinterpret_cast<const sockaddr*>(&address), length) == 0 || errno == EAGAIN;
    close(socket);
    return listens;
}

}  // namespace

XServer LookForXServer(const char* display) {
    // [protocol/][host]:number[.screen], as libxcb reads it; this machine's
    // sockets are those without a host, or with the host or protocol "unix".
    if (display == nullptr) return XServer::kUnknown;
    const std::string_view name = display;
    const auto colon = name.rfind(':');
    if (colon == std::string_view::npos) return XServer::kUnknown;
    std::string_view host = name.substr(0, colon);
    if (const auto slash = host.find('/'); slash != std::string_view::npos) {
        if (host.substr(0, slash) != "unix") return XServer::kUnknown;
        host.remove_prefix(slash + 1);
    }
    if (!host.empty() && host != "unix") return XServer::kUnknown;
    const std::string_view rest = name.substr(colon + 1);
    unsigned number = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (error != std::errc() || end == rest.data() || (end != rest.data() + rest.size() && *end != '.'))
        return XServer::kUnknown;
    // The X server listens in the abstract namespace and in /tmp/.X11-unix.
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    return SocketListens(std::string(1, '\0') + path) || SocketListens(path) ? XServer::kListening
                                                                             : XServer::kNone;
}

// On a computer without a sound card ALSA prints a screenful of its own on
// the way to failing; SDL hands the reason over, and one line says it all.
void QuietSoundLibraries() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (alsa == nullptr) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(QuietAlsa);
    dlclose(alsa);
}

HelpNames HelpWords() { return {"bax", N_("the manual page, bax(6)")}; }

std::vector<std::string> UserLanguages(const Lookup& lookup) {
    const auto set = [&](const char* name) -> std::string_view {
        const char* value = lookup(name);
        return value != nullptr ? value : "";
    };
    std::string_view locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (locale = set(name); !locale.empty()) break;
    std::vector<std::string> languages;
    if (locale.empty() || locale == "C" || locale == "POSIX") return languages;
    for (std::string_view list = set("LANGUAGE"); !list.empty();) {
        const std::size_t colon = list.find(':');
        if (colon != 0) languages.emplace_back(list.substr(0, colon));
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
    languages.emplace_back(locale);
    return languages;
}

pc98::TimeOfDay LocalTimeOfDay() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto whole = floor<seconds>(now);
    const std::time_t t = system_clock::to_time_t(whole);
    std::tm local{};
    localtime_r(&t, &local);
    pc98::TimeOfDay day;
    day.hours = local.tm_hour;
    day.minutes = local.tm_min;
    day.seconds = std::min(local.tm_sec, 59);  // a leap second reads as :59
    day.hundredths = static_cast<int>(duration_cast<milliseconds>(now - whole).count() / 10);
    return day;
}

std::int64_t MonotonicNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

bool LineFile::Open(const char* path) {
    handle_ = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    return handle_ >= 0;
}

void LineFile::Write(const char* text, std::size_t size) const {
    if (handle_ >= 0) (void)!write(handle_, text, size);
}

std::string PicturesFolder(const Lookup& lookup) {
    std::string fromEnvironment = Variable(lookup, "XDG_PICTURES_DIR");
    if (fromEnvironment.starts_with('/') && IsFolder(fromEnvironment)) return fromEnvironment;

    const std::string home = Variable(lookup, "HOME");
    const std::string config = ConfigHome(lookup);
    if (!config.empty()) {
        std::string fromFile = FromUserDirs(config + "/user-dirs.dirs", home);
        if (IsFolder(fromFile)) return fromFile;
    }
    if (!home.empty() && IsFolder(home + "/Pictures")) return home + "/Pictures";
    return ".";
}

std::string SettingsFolder(const Lookup& lookup) {
    const std::string config = ConfigHome(lookup);
    return config.empty() ? std::string() : config + "/bax";
}

std::string AbsoluteFolder(const std::string& folder) {
    if (folder.starts_with('/')) return folder;
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return folder;
    std::string here = buffer.data();
    if (folder == "." || folder.empty()) return here;
    return here + "/" + folder;
}

std::filesystem::path FilePath(const std::string& path) { return path; }

std::string PathIn(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.ends_with('/')) return folder + name;
    return folder + "/" + name;
}

NewFile CreateNewFile(const std::string& path) {
    NewFile made;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        made.taken = errno == EEXIST;
        if (!made.taken) made.why = std::strerror(errno);
        return made;
    }
    made.file = fdopen(fd, "wb");
    if (made.file == nullptr) {
        made.why = std::strerror(errno);
        close(fd);
        unlink(path.c_str());
    }
    return made;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

}  // namespace bax::sys
