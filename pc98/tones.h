// SPDX-License-Identifier: GPL-2.0-or-later
// The beeper and the machine's tone language.
//
// Tones are queued as parts (a tone or a silence, measured in ticks of
// 1/600.5 s) and played in the background; the host pulls the square wave out
// as 16-bit samples at 48000 Hz, from its sound device or, without one, at the
// pace of the clock.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace pc98 {

constexpr int kSampleRate = 48000;
constexpr double kTicksPerSecond = 600.5;
constexpr int kQueueParts = 38;
constexpr int kToneAmplitude = 6000;
constexpr int kHistoryParts = 4096;  // TakeHistory keeps the newest this many

struct TonePart {
    int frequency = 0;  // Hz; 0 is a silence
    int ticks = 0;
    bool operator==(const TonePart&) const = default;
};

// The beeper's queue and its square-wave synthesiser. Safe to call from the
// host's sound thread while the game queues more.
class Beeper {
public:
    // Queues a part if there is room; false when the queue is full. A part of
    // no ticks takes no time and is let through without a place in the queue.
    bool Queue(TonePart part);
    // Parts not yet finished, the sounding one included.
    int Waiting() const;
    // Seconds of sound until the first `parts` of those have finished (all
    // of them when fewer are waiting); 0 when the queue is empty.
    double SecondsLeft(int parts) const;
    // Seconds until the last tone part queued has finished sounding (the
    // silences after it not counted); 0 when no tone is waiting.
    double ToneSecondsLeft() const;
    // Silences the beeper at once and drops everything queued.
    void Stop();
    // Fills `out` with the next samples, advancing the queue.
    void Render(std::span<std::int16_t> out);
    // Advances the queue by `frames` samples' worth of time without sound.
    void Skip(long frames);
    // Every part that began to sound since the last call: the host lights the
    // click's sign by it, and tests read what was played.
    std::vector<TonePart> TakeHistory();

    // Everything the beeper holds, for a host that saves the machine.
    struct State {
        std::array<TonePart, kQueueParts> parts{};
        int head = 0;  // the sounding part, or the next to sound
        int count = 0;
        // The queue keeps time from the moment it last started from empty: parts
        // end on the sample nearest their tick count, so they never drift.
        std::int64_t runTicks = 0;    // ticks of the parts already finished
        std::int64_t runSamples = 0;  // samples played since the start
        std::int64_t partEnd = 0;     // the sample at which the head part ends
        bool headStarted = false;
        int phase = 0;  // square-wave phase, in 1/kSampleRate cycles
        std::array<TonePart, kHistoryParts> history{};
        int historyStart = 0;
        int historyCount = 0;
    };
    void Save(State& state) const;
    void Restore(const State& state);
    // Whether the beeper can go on from `state`: the queue's parts and its
    // clock as the beeper itself keeps them.
    static bool Valid(const State& state);

private:
    void Advance(std::int16_t* out, long frames);

    mutable std::mutex mutex_;
    State state_;
};

Beeper& TheBeeper();

// A silent beeper with an empty queue, and the tone language's defaults.
void ResetTones();

// What the tone language keeps from one string to the next (PLAY's O, L,
// T and M), for a host that saves the machine.
enum class Articulation : std::uint8_t { Staccato, Normal, Legato };
struct ToneSettings {
    int octave = 4;
    int length = 4;
    int tempo = 120;
    Articulation articulation = Articulation::Normal;
    bool background = false;
};
ToneSettings SavedToneSettings();
void RestoreToneSettings(const ToneSettings& state);
// Whether each lies within what the tone language accepts.
bool ValidToneSettings(const ToneSettings& state);

}  // namespace pc98

// Plays a tone string of the machine's BASIC ("mbmsl64n2n2" and the like).
void PlayTones(std::string_view tones);
