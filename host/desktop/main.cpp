// SPDX-License-Identifier: GPL-2.0-or-later
// BAX on a desktop. The command line is the game's: it may hold the
// combination, so the host's own settings come from its settings file and
// BAX_ variables, and only `bax --help` and `bax --version` are the host's.

#include "host/core/settings.h"
#include "host/core/texts.h"
#include "host/core/usage.h"
#include "host/desktop/sdl_front_end.h"
#include "host/desktop/settings_file.h"
#include "host/desktop/trace_file.h"
#include "host/system/system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using bax::_;
using bax::Fill;

// Writes the text of --help or --version; the status of the run.
int Print(const std::string& text) {
    errno = 0;
    if (bax::sys::WriteText(stdout, text)) return 0;
    const int why = errno;
    bax::sys::WriteLine("bax: " + Fill(_("cannot write to standard output ({why})"),
                                       {{"why", why != 0 ? std::strerror(why) : _("write error")}}));
    return 1;
}

// BAX_TRACE=FILE: the record the benchmark reads.
void StartTrace(const bax::Lookup& environment) {
    const char* path = environment("BAX_TRACE");
    if (path == nullptr || *path == 0) return;
    if (!bax::StartTraceFile(path))
        bax::sys::WriteLine("bax: " +
                            Fill(_("BAX_TRACE=\"{path}\" cannot be written; no trace"), {{"path", path}}));
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments = bax::sys::StartProgram(argc, argv);
    // The one place the host reads its environment from.
    const bax::Lookup environment = [](const char* name) -> const char* { return std::getenv(name); };
    const std::string folder = bax::sys::SettingsFolder(environment);
    const std::string settingsPath = folder.empty() ? std::string() : bax::sys::PathIn(folder, "bax.conf");

    // The settings first, for the language they choose: --help speaks it
    // too, and leaves the warnings to the game.
    std::vector<std::string> warnings;
    const bax::Settings settings = bax::LoadSettings(environment, settingsPath, warnings);

    const auto [program, more] = bax::sys::HelpWords();
    switch (bax::HostOptionOf(arguments)) {
        case bax::HostOption::Help: return Print(bax::UsageText({program, more}, settingsPath));
        case bax::HostOption::Version: return Print(bax::VersionText());
        case bax::HostOption::None: break;
    }

    StartTrace(environment);
    for (const std::string& warning : warnings) bax::sys::WriteLine(warning);

    // Never destroyed: the run ends through the core's Exit, which releases it.
    auto* front = new bax::SdlFrontEnd(settings, environment);
    front->Core().Run(arguments);
}
