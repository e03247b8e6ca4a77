// The beeper and the machine's tone language.
//
// Tones are queued as parts (a tone or a silence, measured in ticks of
// 1/600.5 s) and played in the background; the host pulls the square wave out
// as 16-bit samples at 48000 Hz, from its sound device or, without one, at the
// pace of the clock.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace pc98 {

constexpr int kSampleRate = 48000;
constexpr double kTicksPerSecond = 600.5;
constexpr int kQueueParts = 38;

struct TonePart {
    int frequency = 0;  // Hz; 0 is a silence
    int ticks = 0;
    bool operator==(const TonePart&) const = default;
};

// The beeper's queue and its square-wave synthesiser. Safe to call from the
// host's sound thread while the game queues more.
class Beeper {
public:
    // Queues a part if there is room; false when the queue is full.
    bool Queue(TonePart part);
    // Parts not yet finished, the sounding one included.
    int Waiting() const;
    // Silences the beeper at once and drops everything queued.
    void Stop();
    // Fills `out` with the next samples, advancing the queue.
    void Render(std::span<std::int16_t> out);
    // Advances the queue by `frames` samples' worth of time without sound.
    void Skip(long frames);
    // Every part that began to sound since the last call, for tests and tools.
    std::vector<TonePart> TakeHistory();
};

Beeper& TheBeeper();

// A silent beeper with an empty queue, and the tone language's defaults.
void ResetTones();

}  // namespace pc98

// Plays a tone string of the machine's BASIC ("mbmsl64n2n2" and the like).
void PlayTones(std::string_view tones);
