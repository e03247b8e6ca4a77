// SPDX-License-Identifier: GPL-2.0-or-later
// The beeper's way out on the desktop: SDL's sound device, pulling the host
// core's samples on its own thread. Without a device the core lets the tone
// queue drain by the clock, so the game never waits for a tone that cannot
// be heard.
#pragma once

#include <SDL_audio.h>

namespace bax {

class HostCore;

class SoundDevice {
public:
    explicit SoundDevice(HostCore& core) : core_(core) {}
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;
    ~SoundDevice() { Close(); }

    // Opens the default device (SDL's audio subsystem included); without one,
    // says so in one line on stderr.
    void Open();
    void Close();

    // The device has gone (SDL_AUDIODEVICEREMOVED): if it is ours, one line
    // on stderr and the clock takes over.
    void DeviceRemoved(SDL_AudioDeviceID device);

    bool Playing() const { return device_ != 0; }

private:
    static void Pull(void* sound, Uint8* stream, int bytes);

    HostCore& core_;
    SDL_AudioDeviceID device_ = 0;
    bool audioInitialised_ = false;
};

}  // namespace bax
