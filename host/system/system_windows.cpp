// SPDX-License-Identifier: GPL-2.0-or-later
// The host's system on Windows (10 and later, 64-bit).
#include "host/system/system.h"
#include "host/system/system_windows.h"

// Windows' own header first: the others need its types.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>

namespace bax::sys {
namespace {

// Code page 932: Windows' Shift-JIS, the machine's own text encoding.
constexpr UINT kShiftJis = 932;

// Whether what the program writes to standard error reaches anybody: it was
// handed a file, a pipe or a console, or it found its starter's console.
bool stderrSeen = false;

std::atomic<bool> endRequested{false};

// A standard handle that leads somewhere: a console, a file or a pipe.
bool Leads(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring found;
    if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK && path != nullptr) found = path;
    CoTaskMemFree(path);
    return found;
}

// The system's own words for an error, on one line without its full stop.
std::string ErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
    LocalFree(text);
    for (wchar_t& c : message)
        if (c == L'\r' || c == L'\n') c = L' ';
    while (!message.empty() && (message.back() == L' ' || message.back() == L'.')) message.pop_back();
    if (message.empty()) return "error " + std::to_string(error);
    return Utf8(message);
}

// Points a standard stream (stdout, 1; stderr, 2) at the console bax has
// attached to.
bool ToConsole(std::FILE* stream, int number) {
    if (std::freopen("CONOUT$", "w", stream) != nullptr) return true;
    // Wine's C runtime reopens no stream that started without a handle:
    // there the console becomes the stream's descriptor directly.
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) return false;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_TEXT);
    if (fd < 0) {
        CloseHandle(console);
        return false;
    }
    const bool moved = _dup2(fd, number) == 0;
    _close(fd);
    if (moved) stream->_file = number;
    return moved;
}

}  // namespace

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: endRequested = true; return TRUE;
        case CTRL_CLOSE_EVENT:
            // The game's thread ends the run at its next wait.
            endRequested = true;
            Sleep(INFINITE);
            return TRUE;
        default: return FALSE;
    }
}

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

std::string MachineBytes(std::wstring_view text) {
    std::string bytes;
    // One character (a surrogate pair counts as one) at a time, so that each
    // one without a Shift-JIS form is exactly one "?".
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        if (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) n = 2;
        char out[4];
        BOOL unmapped = FALSE;
        // No best fit: Windows would otherwise make a superscript one a "1".
        const int length = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, text.data() + i,
                                               static_cast<int>(n), out, sizeof out, "?", &unmapped);
        if (length <= 0 || unmapped) {
            bytes += '?';
        } else {
            bytes.append(out, static_cast<std::size_t>(length));
        }
        i += n;
    }
    return bytes;
}

std::vector<std::string> ArgumentsFrom(const wchar_t* commandLine) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** split = CommandLineToArgvW(commandLine, &count);
    if (split == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(MachineBytes(split[i]));
    LocalFree(split);
    return arguments;
}

std::vector<std::string> StartProgram(int, char*[]) {
    // A GUI program has no console of its own. A handle the starter gave it
    // (a redirect, a pipe) is kept; the others are taken from the starter's
    // console, when it has one, so that a player in a terminal reads bax's
    // lines there.
    const bool errorGiven = Leads(GetStdHandle(STD_ERROR_HANDLE));
    const bool outputGiven = Leads(GetStdHandle(STD_OUTPUT_HANDLE));
    stderrSeen = errorGiven;
    if (!(errorGiven && outputGiven) && AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!errorGiven) stderrSeen = ToConsole(stderr, 2);
        if (!outputGiven) ToConsole(stdout, 1);
    }
    // The C runtime would read the command line in the system's code page;
    // the wide one holds every character the player typed.
    return ArgumentsFrom(GetCommandLineW());
}

bool WriteText(std::FILE* stream, std::string_view text) {
    if (std::fflush(stream) != 0) return false;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        // The console's code page may be any; its wide characters are Unicode.
        const std::wstring wide = Wide(std::string(text));
        for (std::size_t at = 0; at < wide.size();) {
            DWORD written = 0;
            const DWORD part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 8192));
            if (!WriteConsoleW(handle, wide.data() + at, part, &written, nullptr) || written == 0)
                return false;
            at += written;
        }
        return true;
    }
    // A file or a pipe: the UTF-8 bytes, with the C runtime's line ends.
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0;
}

void ReportFailure(const std::string& line) {
    WriteLine(line);
    if (!stderrSeen) MessageBoxW(nullptr, Wide(line).c_str(), L"BAX", MB_OK | MB_ICONERROR);
}

void CatchEndRequests() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool EndRequested() { return endRequested; }

HeldStderr::HeldStderr() {}

std::string HeldStderr::Release() { return {}; }

// SDL's own choice is Windows' own window system.
const char* VideoDriversToTry(const Lookup&) { return nullptr; }

XServer LookForXServer(const char*) { return XServer::kUnknown; }

void QuietSoundLibraries() {}

HelpNames HelpWords() { return {"bax.exe", N_("README.txt beside bax.exe")}; }

std::vector<std::string> UserLanguages(const Lookup&) {
    // A list of names ("ja-JP"), each ended by a null, the list by another.
    ULONG count = 0, size = 0;
    std::vector<std::string> languages;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return languages;
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) return languages;
    for (std::size_t at = 0; at < names.size() && names[at] != L'\0';) {
        const std::size_t end = names.find(L'\0', at);
        languages.push_back(Utf8(std::wstring_view(names).substr(at, end - at)));
        at = end + 1;
    }
    return languages;
}

pc98::TimeOfDay LocalTimeOfDay() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    pc98::TimeOfDay day;
    day.hours = now.wHour;
    day.minutes = now.wMinute;
    day.seconds = now.wSecond;
    day.hundredths = now.wMilliseconds / 10;
    return day;
}

std::int64_t MonotonicNanoseconds() {
    LARGE_INTEGER count{}, frequency{};
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    const std::int64_t perSecond = frequency.QuadPart;
    return count.QuadPart / perSecond * 1000000000LL + count.QuadPart % perSecond * 1000000000LL / perSecond;
}

bool LineFile::Open(const char* path) {
    handle_ = _open(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
    return handle_ >= 0;
}

void LineFile::Write(const char* text, std::size_t size) const {
    if (handle_ >= 0) (void)_write(handle_, text, static_cast<unsigned>(size));
}

std::string PicturesFolder(const Lookup&) {
    const std::wstring pictures = KnownFolder(FOLDERID_Pictures);
    if (!pictures.empty() && IsFolder(pictures)) return Utf8(pictures);
    return ".";
}

std::string SettingsFolder(const Lookup&) {
    const std::wstring roaming = KnownFolder(FOLDERID_RoamingAppData);
    return roaming.empty() ? std::string() : Utf8(roaming) + "\\bax";
}

std::string AbsoluteFolder(const std::string& folder) {
    const std::wstring relative = Wide(folder.empty() ? std::string(".") : folder);
    if (std::filesystem::path(relative).is_absolute()) return folder;
    const DWORD length = GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
    if (length == 0) return folder;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(relative.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length) return folder;
    full.resize(written);
    return Utf8(full);
}

std::filesystem::path FilePath(const std::string& path) { return Wide(path); }

std::string PathIn(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.ends_with('\\') || folder.ends_with('/')) return folder + name;
    return folder + "\\" + name;
}

NewFile CreateNewFile(const std::string& path) {
    NewFile made;
    const std::wstring wide = Wide(path);
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A folder of that name refuses access rather than saying it exists.
        made.taken =
            error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
            (error == ERROR_ACCESS_DENIED && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES);
        if (!made.taken) made.why = ErrorText(error);
        return made;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
    } else {
        made.file = _fdopen(fd, "wb");
        if (made.file == nullptr) _close(fd);
    }
    if (made.file == nullptr) {
        made.why = N_("the file cannot be written");
        DeleteFileW(wide.c_str());
    }
    return made;
}

void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

}  // namespace bax::sys
