// SPDX-License-Identifier: GPL-2.0-or-later
// The command line with any bytes and any number of arguments, through the
// lock's set-up. Every dial and every digit of the combination comes out a
// whole number from 0 to 9, and a command line gives exactly the digits its
// first four characters say (a non-digit, or none, is 0).
#include "fuzz/fuzz_host.h"
#include "game/lock.h"
#include "pc98/random.h"
#include "pc98/text.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

bool IsDigitValue(float value) { return value >= 0 && value <= 9 && value == std::floor(value); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzHost& host = fuzz::FuzzHost::Fresh();
    for (int i = 0; i <= kDials; ++i) Combination[i] = Dial[i] = 0;
    Selected = 0;
    SoundSwitch.clear();

    // The shell's arguments: no argument holds a zero byte, so zero bytes part them.
    std::vector<std::string> arguments;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    if (!all.empty()) {
        std::size_t start = 0;
        while (true) {
            const std::size_t end = all.find('\0', start);
            arguments.emplace_back(all.substr(start, end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    pc98::SetCommandLine(arguments);
    // Without a command line the set-up draws from the generator, seeded here
    // from the input's first bytes.
    double seed = 0;
    for (std::size_t i = 0; i < size && i < 8; ++i) seed = seed * 256 + data[i];
    SeedRandom(seed);

    std::string tail;
    if (!host.Run([&] { tail = CommandTail(); })) fuzz::Broken("reading the command tail ended the run");
    if (!host.Run([] { SetUpLock(); })) fuzz::Broken("the set-up ended the run");

    // What the command line would have held, from its first character that is not a blank.
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) line += (i > 0 ? " " : "") + arguments[i];
    const std::size_t first = line.find_first_not_of(' ');
    const std::string expectedTail = first == std::string::npos ? std::string() : line.substr(first);
    if (tail.size() != expectedTail.size()) fuzz::Broken("the tail is not the line less its leading blanks");

    for (int dial = 1; dial <= kDials; ++dial) {
        if (!IsDigitValue(Combination[dial]) || !IsDigitValue(Dial[dial])) fuzz::Broken("a digit out of 0-9");
        if (tail.empty()) continue;
        const std::size_t at = static_cast<std::size_t>(dial - 1);
        const char c = at < tail.size() ? tail[at] : ' ';
        const float digit = c >= '0' && c <= '9' ? static_cast<float>(c - '0') : 0.0f;
        if (Combination[dial] != digit) fuzz::Broken("the combination is not the command line's digits");
        if (Dial[dial] != std::fmod(digit + 1, 10.0f)) fuzz::Broken("a dial is not one above its digit");
    }
    if ((SoundSwitch == "off") == tail.empty())
        fuzz::Broken("the sound switch does not follow the command line");
    return 0;
}
