// SPDX-License-Identifier: GPL-2.0-or-later
// The beeper: a queue of tone parts and the square wave they make.

#include "pc98/tones.h"

#include <algorithm>

namespace pc98 {
namespace {

// A tick is 1/600.5 s, so `ticks` ticks last ticks * 96000 / 1201 samples at
// 48000 Hz; rounded to the nearest sample.
std::int64_t SamplesAt(std::int64_t ticks) { return (ticks * 2 * kSampleRate + 600) / 1201; }

}  // namespace

bool Beeper::Queue(TonePart part) {
    if (part.ticks <= 0) return true;
    std::lock_guard lock(mutex_);
    if (state_.count == kQueueParts) return false;
    state_.parts[(state_.head + state_.count) % kQueueParts] = part;
    ++state_.count;
    return true;
}

int Beeper::Waiting() const {
    std::lock_guard lock(mutex_);
    return state_.count;
}

double Beeper::SecondsLeft(int parts) const {
    std::lock_guard lock(mutex_);
    std::int64_t ticks = state_.runTicks;
    for (int i = 0; i < parts && i < state_.count; ++i)
        ticks += state_.parts[(state_.head + i) % kQueueParts].ticks;
    const std::int64_t samples = state_.count == 0 ? 0 : SamplesAt(ticks) - state_.runSamples;
    return static_cast<double>(samples) / kSampleRate;
}

double Beeper::ToneSecondsLeft() const {
    std::lock_guard lock(mutex_);
    std::int64_t ticks = state_.runTicks;
    std::int64_t toneEnd = -1;
    for (int i = 0; i < state_.count; ++i) {
        const TonePart& part = state_.parts[(state_.head + i) % kQueueParts];
        ticks += part.ticks;
        if (part.frequency > 0) toneEnd = ticks;
    }
    if (toneEnd < 0) return 0;
    return static_cast<double>(SamplesAt(toneEnd) - state_.runSamples) / kSampleRate;
}

void Beeper::Stop() {
    std::lock_guard lock(mutex_);
    state_.head = 0;
    state_.count = 0;
    state_.runTicks = 0;
    state_.runSamples = 0;
    state_.partEnd = 0;
    state_.headStarted = false;
    state_.phase = 0;
}

void Beeper::Render(std::span<std::int16_t> out) {
    std::lock_guard lock(mutex_);
    Advance(out.data(), static_cast<long>(out.size()));
}

void Beeper::Skip(long frames) {
    std::lock_guard lock(mutex_);
    Advance(nullptr, frames);
}

std::vector<TonePart> Beeper::TakeHistory() {
    std::vector<TonePart> taken;
    std::lock_guard lock(mutex_);
    taken.reserve(state_.historyCount);
    for (int i = 0; i < state_.historyCount; ++i)
        taken.push_back(state_.history[(state_.historyStart + i) % kHistoryParts]);
    state_.historyStart = 0;
    state_.historyCount = 0;
    return taken;
}

void Beeper::Save(State& state) const {
    std::lock_guard lock(mutex_);
    state = state_;
}

void Beeper::Restore(const State& state) {
    std::lock_guard lock(mutex_);
    state_ = state;
}

bool Beeper::Valid(const State& s) {
    // The longest part the tone language makes is a dotted whole note at the
    // slowest tempo, some thousands of ticks; a tone is below half the rate.
    constexpr int kMostTicks = 1 << 20;
    constexpr std::int64_t kMostRun = std::int64_t{1} << 40;
    const auto valid = [](const TonePart& part) {
        return part.ticks >= 1 && part.ticks <= kMostTicks && part.frequency >= 0 &&
               part.frequency <= kSampleRate / 2;
    };
    if (s.head < 0 || s.head >= kQueueParts || s.count < 0 || s.count > kQueueParts) return false;
    for (int i = 0; i < s.count; ++i)
        if (!valid(s.parts[(s.head + i) % kQueueParts])) return false;
    if (s.runTicks < 0 || s.runTicks > kMostRun || s.partEnd < 0 ||
        s.partEnd > SamplesAt(kMostRun + kMostTicks))
        return false;
    if (s.phase < 0 || s.phase >= kSampleRate) return false;
    // An empty queue starts afresh; otherwise the clock stands within the head part.
    if (s.count == 0 && (s.head != 0 || s.runTicks != 0 || s.runSamples != 0 || s.headStarted)) return false;
    if (s.headStarted) {
        if (s.partEnd != SamplesAt(s.runTicks + s.parts[s.head].ticks)) return false;
        if (s.runSamples < SamplesAt(s.runTicks) || s.runSamples >= s.partEnd) return false;
    } else if (s.runSamples != SamplesAt(s.runTicks)) {
        return false;
    }
    if (s.historyStart < 0 || s.historyStart >= kHistoryParts || s.historyCount < 0 ||
        s.historyCount > kHistoryParts)
        return false;
    for (int i = 0; i < s.historyCount; ++i)
        if (!valid(s.history[(s.historyStart + i) % kHistoryParts])) return false;
    return true;
}

// Called with the lock held, from the sound thread: no allocation here.
void Beeper::Advance(std::int16_t* out, long frames) {
    long done = 0;
    while (done < frames) {
        if (state_.count == 0) {
            if (out != nullptr) std::fill(out + done, out + frames, std::int16_t{0});
            return;
        }
        const TonePart& part = state_.parts[state_.head];
        if (!state_.headStarted) {
            state_.headStarted = true;
            state_.partEnd = SamplesAt(state_.runTicks + part.ticks);
            // Every tone starts on the rising edge, as the timer is reloaded.
            state_.phase = 0;
            if (state_.historyCount == kHistoryParts) {
                state_.historyStart = (state_.historyStart + 1) % kHistoryParts;
                --state_.historyCount;
            }
            state_.history[(state_.historyStart + state_.historyCount) % kHistoryParts] = part;
            ++state_.historyCount;
        }
        const long n =
            static_cast<long>(std::min<std::int64_t>(frames - done, state_.partEnd - state_.runSamples));
        if (out != nullptr) {
            std::int16_t* sample = out + done;
            if (part.frequency <= 0) {
                std::fill(sample, sample + n, std::int16_t{0});
            } else {
                // The phase counts in 1/48000 of a cycle, so the wave keeps its
                // exact frequency even when a period is not a whole number of samples.
                for (long i = 0; i < n; ++i) {
                    sample[i] = state_.phase < kSampleRate / 2 ? kToneAmplitude : -kToneAmplitude;
                    state_.phase += part.frequency;
                    if (state_.phase >= kSampleRate) state_.phase -= kSampleRate;
                }
            }
        } else if (part.frequency > 0) {
            state_.phase = static_cast<int>((state_.phase + static_cast<std::int64_t>(part.frequency) * n) %
                                            kSampleRate);
        }
        done += n;
        state_.runSamples += n;
        if (state_.runSamples >= state_.partEnd) {
            state_.runTicks += part.ticks;
            state_.head = (state_.head + 1) % kQueueParts;
            --state_.count;
            state_.headStarted = false;
            if (state_.count == 0) {
                // The queue ran dry: whatever comes next starts a fresh run.
                state_.head = 0;
                state_.runTicks = 0;
                state_.runSamples = 0;
            }
        }
    }
}

Beeper& TheBeeper() {
    static Beeper beeper;
    return beeper;
}

}  // namespace pc98
