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
    if (count_ == kQueueParts) return false;
    parts_[(head_ + count_) % kQueueParts] = part;
    ++count_;
    return true;
}

int Beeper::Waiting() const {
    std::lock_guard lock(mutex_);
    return count_;
}

double Beeper::SecondsLeft(int parts) const {
    std::lock_guard lock(mutex_);
    std::int64_t ticks = runTicks_;
    for (int i = 0; i < parts && i < count_; ++i) ticks += parts_[(head_ + i) % kQueueParts].ticks;
    const std::int64_t samples = count_ == 0 ? 0 : SamplesAt(ticks) - runSamples_;
    return static_cast<double>(samples) / kSampleRate;
}

double Beeper::ToneSecondsLeft() const {
    std::lock_guard lock(mutex_);
    std::int64_t ticks = runTicks_;
    std::int64_t toneEnd = -1;
    for (int i = 0; i < count_; ++i) {
        const TonePart& part = parts_[(head_ + i) % kQueueParts];
        ticks += part.ticks;
        if (part.frequency > 0) toneEnd = ticks;
    }
    if (toneEnd < 0) return 0;
    return static_cast<double>(SamplesAt(toneEnd) - runSamples_) / kSampleRate;
}

void Beeper::Stop() {
    std::lock_guard lock(mutex_);
    head_ = 0;
    count_ = 0;
    runTicks_ = 0;
    runSamples_ = 0;
    partEnd_ = 0;
    headStarted_ = false;
    phase_ = 0;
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
    taken.reserve(historyCount_);
    for (int i = 0; i < historyCount_; ++i) taken.push_back(history_[(historyStart_ + i) % kHistoryParts]);
    historyStart_ = 0;
    historyCount_ = 0;
    return taken;
}

// Called with the lock held, from the sound thread: no allocation here.
void Beeper::Advance(std::int16_t* out, long frames) {
    long done = 0;
    while (done < frames) {
        if (count_ == 0) {
            if (out != nullptr) std::fill(out + done, out + frames, std::int16_t{0});
            return;
        }
        const TonePart& part = parts_[head_];
        if (!headStarted_) {
            headStarted_ = true;
            partEnd_ = SamplesAt(runTicks_ + part.ticks);
            // Every tone starts on the rising edge, as the timer is reloaded.
            phase_ = 0;
            if (historyCount_ == kHistoryParts) {
                historyStart_ = (historyStart_ + 1) % kHistoryParts;
                --historyCount_;
            }
            history_[(historyStart_ + historyCount_) % kHistoryParts] = part;
            ++historyCount_;
        }
        const long n = static_cast<long>(std::min<std::int64_t>(frames - done, partEnd_ - runSamples_));
        if (out != nullptr) {
            std::int16_t* sample = out + done;
            if (part.frequency <= 0) {
                std::fill(sample, sample + n, std::int16_t{0});
            } else {
                // The phase counts in 1/48000 of a cycle, so the wave keeps its
                // exact frequency even when a period is not a whole number of samples.
                for (long i = 0; i < n; ++i) {
                    sample[i] = phase_ < kSampleRate / 2 ? kToneAmplitude : -kToneAmplitude;
                    phase_ += part.frequency;
                    if (phase_ >= kSampleRate) phase_ -= kSampleRate;
                }
            }
        } else if (part.frequency > 0) {
            phase_ = static_cast<int>((phase_ + static_cast<std::int64_t>(part.frequency) * n) % kSampleRate);
        }
        done += n;
        runSamples_ += n;
        if (runSamples_ >= partEnd_) {
            runTicks_ += part.ticks;
            head_ = (head_ + 1) % kQueueParts;
            --count_;
            headStarted_ = false;
            if (count_ == 0) {
                // The queue ran dry: whatever comes next starts a fresh run.
                head_ = 0;
                runTicks_ = 0;
                runSamples_ = 0;
            }
        }
    }
}

Beeper& TheBeeper() {
    static Beeper beeper;
    return beeper;
}

}  // namespace pc98
