// SPDX-License-Identifier: GPL-2.0-or-later
// BAX on a desktop. The command line is the game's: it may hold the
// combination, so the host's own settings come from its settings file and
// BAX_ variables, and only `bax --help` and `bax --version` are the host's.

#include "host/core/settings.h"
#include "host/core/usage.h"
#include "host/desktop/sdl_front_end.h"
#include "host/desktop/settings_file.h"
#include "host/desktop/trace_file.h"
#include "host/system/system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// Writes the text of --help or --version; the status of the run.
int Print(const std::string& text) {
    errno = 0;
    const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
    if (written) return 0;
    std::fprintf(stderr, "bax: cannot write to standard output (%s)\n",
                 errno != 0 ? std::strerror(errno) : "write error");
    return 1;
}

// BAX_TRACE=FILE: the record the benchmark reads.
void StartTrace(const bax::Lookup& environment) {
    const char* path = environment("BAX_TRACE");
    if (path == nullptr || *path == 0) return;
    if (!bax::StartTraceFile(path))
        std::fprintf(stderr, "bax: BAX_TRACE=\"%s\" cannot be written; no trace\n", path);
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments = bax::sys::StartProgram(argc, argv);
    // The one place the host reads its environment from.
    const bax::Lookup environment = [](const char* name) -> const char* { return std::getenv(name); };
    const std::string folder = bax::sys::SettingsFolder(environment);
    const std::string settingsPath = folder.empty() ? std::string() : bax::sys::PathIn(folder, "bax.conf");

    const auto [program, more] = bax::sys::HelpWords();
    switch (bax::HostOptionOf(arguments)) {
        case bax::HostOption::Help: return Print(bax::UsageText({program, more}, settingsPath));
        case bax::HostOption::Version: return Print(bax::VersionText());
        case bax::HostOption::None: break;
    }

    StartTrace(environment);
    std::vector<std::string> warnings;
    std::optional<bax::SettingsFile> file;
    if (!settingsPath.empty()) file = bax::LoadSettingsFile(settingsPath, warnings);
    const bax::Settings settings = bax::ReadSettings(environment, file, warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());

    // Never destroyed: the run ends through the core's Exit, which releases it.
    auto* front = new bax::SdlFrontEnd(settings, environment);
    front->Core().Run(arguments);
}
