// SPDX-License-Identifier: GPL-2.0-or-later
// The beeper's way out: a sound device pulling samples on its own thread, or,
// with no device, the clock, so that the tone queue still drains in real time
// and the game never waits for a tone that cannot be heard.
#pragma once

#include <SDL_audio.h>

#include <cstdint>

namespace bax {

class Sound {
public:
    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound() { Close(); }

    // The beeper's loudness in percent of its own, 0-100; set before Open.
    void SetVolume(int percent) { volume_ = percent; }

    // Opens the default device (SDL's audio subsystem included); without one,
    // says so in one line on stderr and lets the clock drive the beeper.
    // `now` is the host's clock, in seconds.
    void Open(double now);
    void Close();

    // Called at every wait: moves the beeper on by the time gone since the
    // last call when no device is doing it.
    void Advance(double now);

    // The device has gone (SDL_AUDIODEVICEREMOVED): if it is ours, one line
    // on stderr and the clock takes over.
    void DeviceRemoved(SDL_AudioDeviceID device, double now);

    bool Playing() const { return device_ != 0; }

private:
    static void Pull(void* sound, Uint8* stream, int bytes);
    void FallBackToClock(double now);

    int volume_ = 100;

    SDL_AudioDeviceID device_ = 0;
    bool audioInitialised_ = false;
    bool clockDriven_ = false;
    double clockStart_ = 0;
    std::int64_t framesSkipped_ = 0;
};

}  // namespace bax
