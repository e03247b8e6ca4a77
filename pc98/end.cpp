// SPDX-License-Identifier: GPL-2.0-or-later
#include "pc98/end.h"

#include "pc98/host.h"
#include "pc98/screen.h"
#include "pc98/tones.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pc98 {

std::string_view ErrorMessage(Error error) {
    switch (error) {
        case Error::SyntaxError: return "文法が正しくありません";
        case Error::OutOfData: return "DATAが足りません";
        case Error::IllegalFunctionCall: return "関数の呼び出しが正しくありません";
        case Error::Overflow: return "オーバーフローしました";
        case Error::OutOfMemory: return "メモリが足りません";
    }
    return "エラーが発生しました";
}

void Fail(Error error) {
    // The machine's BASIC stops the program with its message and error number.
    TheBeeper().Stop();
    std::string line(ErrorMessage(error));
    line += "(ERR=" + std::to_string(static_cast<int>(error)) + ")";
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
    CurrentHost().Reported(line);
    CurrentHost().Exit(kErrorStatus);
    std::abort();  // a host's Exit never comes back
}

}  // namespace pc98

void EndProgram() {
    pc98::CurrentHost().Ending();
    // Back to DOS: the beeper stops, the graphics go dark and the console gets
    // its function-key line back; the text stays where the game left it.
    pc98::TheBeeper().Stop();
    pc98::Screen& screen = pc98::TheScreen();
    screen.pixels.fill(0);
    screen.graphicsOn = false;
    screen.functionKeyLine = true;
    ++screen.version;
    pc98::CurrentHost().Exit(0);
    std::abort();
}
