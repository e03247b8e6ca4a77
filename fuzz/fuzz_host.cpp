// SPDX-License-Identifier: GPL-2.0-or-later
#include "fuzz/fuzz_host.h"

#include "pc98/clock.h"
#include "pc98/machine.h"
#include "pc98/tones.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {

// Simulated time moves only when a wait asks for it, and the beeper renders the samples between
// the two times. Exit throws this struct to unwind out of the machine's code, and Run catches it
// and returns false; any other exception passes through Run.
struct Stopped {
    int status;
};

// No more sound is rendered per wait than this; the rest of a long wait is
// skipped, which keeps the queue's timing but spares the synthesiser.
constexpr long kRenderedFrames = 2048;

}  // namespace

// The one static host is overwritten in place, so references from earlier calls stay valid but see
// time 0 and lastStatus -1 again.
FuzzHost& FuzzHost::Fresh() {
    static FuzzHost host;
    host = FuzzHost();
    pc98::ResetMachine();
    pc98::SetPaced(false);
    pc98::AttachHost(host);
    return host;
}

void FuzzHost::Wait(double deadline) {
    // Written as a negation so that a NaN deadline also returns here, leaving the clock alone.
    if (!(deadline > now_)) return;
    now_ = deadline;
    // Both ends are rounded from absolute times, so rounding errors do not add up over many short
    // waits.
    const auto from = static_cast<long long>(std::llround(renderedUntil_ * pc98::kSampleRate));
    const auto to = static_cast<long long>(std::llround(now_ * pc98::kSampleRate));
    renderedUntil_ = now_;
    if (to <= from) return;
    long frames = static_cast<long>(to - from);
    static std::array<std::int16_t, kRenderedFrames> samples;
    const long rendered = std::min(frames, kRenderedFrames);
    pc98::TheBeeper().Render(std::span<std::int16_t>(samples.data(), static_cast<std::size_t>(rendered)));
    // The beeper knows three levels only: silence and the two halves of its square wave.
    for (long i = 0; i < rendered; ++i) {
        const int s = samples[static_cast<std::size_t>(i)];
        if (s != 0 && s != pc98::kToneAmplitude && s != -pc98::kToneAmplitude)
            Broken("a sample off the square wave");
    }
    frames -= rendered;
    if (frames > 0) pc98::TheBeeper().Skip(frames);
}

void FuzzHost::Exit(int status) {
    lastStatus = status;
    throw Stopped{status};
}

bool FuzzHost::Run(const std::function<void()>& body) {
    try {
        body();
    } catch (const Stopped&) {
        return false;
    }
    return true;
}

int Input::Int() {
    const int low = Byte();
    // Low byte first: 0x34 then 0x12 gives 0x1234, and 0xFF then 0xFF gives -1.
    const int value = static_cast<std::int16_t>(static_cast<std::uint16_t>(Byte() << 8 | low));
    if (value == SHRT_MAX) return INT_MAX;
    if (value == SHRT_MIN) return INT_MIN;
    return value;
}

std::string_view Input::Bytes(std::size_t most) {
    const std::size_t wanted = std::min<std::size_t>(Byte(), most);
    // With length byte 200, `most` 4 and ten bytes left, four are taken and six stay for later
    // reads. The view points into the input, not a copy.
    const std::size_t n = std::min(wanted, size_ - std::min(at_, size_));
    const std::string_view bytes(reinterpret_cast<const char*>(data_) + at_, n);
    at_ += n;
    return bytes;
}

void Broken(const char* what) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzz
