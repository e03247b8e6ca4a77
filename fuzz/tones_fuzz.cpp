// SPDX-License-Identifier: GPL-2.0-or-later
// The tone language with strings of any bytes. A string either plays or is
// reported malformed, in which case nothing of it reaches the beeper; the
// beeper's queue never holds more than it can, and always drains.
#include "fuzz/fuzz_host.h"
#include "pc98/clock.h"
#include "pc98/tones.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzHost& host = fuzz::FuzzHost::Fresh();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    // One string per line, played one after the other as a program would:
    // the octave, length, tempo and mode carry over from one to the next.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view tones = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);

        pc98::TheBeeper().TakeHistory();
        const int before = pc98::TheBeeper().Waiting();
        const bool played = host.Run([&] { PlayTones(tones); });
        const int waiting = pc98::TheBeeper().Waiting();
        if (waiting < 0 || waiting > pc98::kQueueParts) fuzz::Broken("the queue holds more than it can");
        if (!played) {
            // The report silenced the beeper, and the run would have ended here.
            if (host.lastStatus != 1) fuzz::Broken("a malformed string gave the wrong status");
            if (waiting != 0) fuzz::Broken("the beeper still sounds after the report");
            if (before == 0 && !pc98::TheBeeper().TakeHistory().empty())
                fuzz::Broken("a malformed string sounded");
            break;
        }
        for (const pc98::TonePart& part : pc98::TheBeeper().TakeHistory()) {
            if (part.ticks <= 0 || part.frequency < 0 || part.frequency > 15804)
                fuzz::Broken("a part the beeper cannot sound");
        }
    }
    // Whatever is left in the background comes to its end in finite time.
    const double start = host.Now();
    if (!host.Run([&] {
            while (pc98::TheBeeper().Waiting() > 0) pc98::WaitUntil(host.Now() + 1.0);
        })) {
        fuzz::Broken("draining the queue ended the run");
    }
    // 38 parts of at most a whole note, dotted thirty times over, at the slowest tempo.
    if (host.Now() - start > 38 * 16.0) fuzz::Broken("the queue took too long to drain");
    return 0;
}
