// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/sound_device.h"

#include "host/core/host_core.h"
#include "host/core/texts.h"
#include "host/system/system.h"
#include "pc98/tones.h"

#include <SDL.h>

#include <span>

namespace bax {
namespace {

// 512 frames are under 11 ms at 48 kHz: a tone starts about when the game
// asks for it, as the machine's beeper did.
constexpr int kBufferFrames = 512;

}  // namespace

void SoundDevice::Pull(void* sound, Uint8* stream, int bytes) {
    static_cast<SoundDevice*>(sound)->core_.RenderSound(std::span<std::int16_t>(
        reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 2));
}

void SoundDevice::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        sys::WriteLine("bax: " +
                       Fill(_("no sound ({why}); the tones are silent"), {{"why", SDL_GetError()}}));
        return;
    }
    audioInitialised_ = true;
    sys::QuietSoundLibraries();

    SDL_AudioSpec desired{};
    desired.freq = pc98::kSampleRate;
    desired.format = AUDIO_S16SYS;
    desired.channels = 1;
    desired.samples = kBufferFrames;
    desired.callback = Pull;
    desired.userdata = this;
    // No changes allowed: SDL converts when the hardware wants something else,
    // so the beeper always renders the one format it knows.
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    if (device_ == 0) {
        sys::WriteLine("bax: " + Fill(_("the sound device cannot be opened ({why}); the tones are silent"),
                                      {{"why", SDL_GetError()}}));
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

void SoundDevice::Close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (audioInitialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInitialised_ = false;
    }
}

void SoundDevice::DeviceRemoved(SDL_AudioDeviceID device) {
    if (device_ == 0 || device != device_) return;
    sys::WriteLine(std::string("bax: ") + _("the sound device has gone; the tones are silent from now on"));
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

}  // namespace bax
