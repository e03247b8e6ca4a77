// SPDX-License-Identifier: GPL-2.0-or-later
// The system's voice driven from standard input, one command a line, for
// the speech test and for a person to listen to:
//
//   say TEXT    Speech::Say(TEXT)
//   hush        Speech::Hush()
//   quit        ends (so does the end of the input)
//
// The first argument is the language of the texts ("en" when none).
// Prints "open" once the voice is open and "done COMMAND" after each call
// returns; without a voice, "no speech: WHY" on standard error, status 3.
#include "host/system/speech.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[]) {
    std::string why;
    auto speech = bax::sys::Speech::Open(argc > 1 ? argv[1] : "en", why);
    if (speech == nullptr) {
        std::fprintf(stderr, "no speech: %s\n", why.c_str());
        return 3;
    }
    std::cout << "open" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("say ")) {
            speech->Say(std::string_view(line).substr(4));
        } else if (line == "hush") {
            speech->Hush();
        } else if (line == "quit") {
            break;
        } else {
            std::cerr << "unknown command: " << line << std::endl;
            return 2;
        }
        std::cout << "done " << line << std::endl;
    }
    speech.reset();
    std::cout << "closed" << std::endl;
    return 0;
}
