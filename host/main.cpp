// SPDX-License-Identifier: GPL-2.0-or-later
// BAX on a desktop. The command line is the game's: it may hold the
// combination, so the host's own settings come from BAX_ variables.

#include "game/lock.h"
#include "host/sdl_host.h"
#include "host/settings.h"
#include "host/system.h"
#include "platform/clock.h"
#include "platform/host.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments = bax::sys::StartProgram(argc, argv);
    std::vector<std::string> warnings;
    const bax::Settings settings =
        bax::ReadSettings([](const char* name) { return std::getenv(name); }, warnings);
    for (const std::string& warning : warnings) std::fprintf(stderr, "%s\n", warning.c_str());

    // Never destroyed: the run ends through Exit, which releases it.
    auto* host = new bax::SdlHost(settings);
    pc98::AttachHost(*host);
    pc98::SetPaced(!settings.fast);

    RunProgram(arguments);
}
