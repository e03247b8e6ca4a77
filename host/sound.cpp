// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/sound.h"

#include "host/system.h"
#include "host/trace.h"
#include "platform/tones.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <span>

namespace bax {
namespace {

// 512 frames are under 11 ms at 48 kHz: a tone starts about when the game
// asks for it, as the machine's beeper did.
constexpr int kBufferFrames = 512;

}  // namespace

void Sound::Pull(void* sound, Uint8* stream, int bytes) {
    const std::span<std::int16_t> buffer(reinterpret_cast<std::int16_t*>(stream),
                                         static_cast<std::size_t>(bytes) / 2);
    pc98::TheBeeper().Render(buffer);
    trace::Sound(buffer);
    const int volume = static_cast<const Sound*>(sound)->volume_;
    if (volume < 100) {
        for (std::int16_t& sample : buffer) sample = static_cast<std::int16_t>(sample * volume / 100);
    }
}

void Sound::Open(double now) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "bax: no sound (%s); the tones are silent\n", SDL_GetError());
        FallBackToClock(now);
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
        std::fprintf(stderr, "bax: the sound device cannot be opened (%s); the tones are silent\n",
                     SDL_GetError());
        FallBackToClock(now);
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

void Sound::Close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (audioInitialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInitialised_ = false;
    }
    clockDriven_ = false;
}

void Sound::FallBackToClock(double now) {
    clockDriven_ = true;
    clockStart_ = now;
    framesSkipped_ = 0;
}

void Sound::Advance(double now) {
    if (!clockDriven_) return;
    // Counted from one start rather than summed wait by wait, so that no
    // fraction of a frame is lost at each call.
    const auto due = static_cast<std::int64_t>(std::floor((now - clockStart_) * pc98::kSampleRate));
    if (due > framesSkipped_) {
        pc98::TheBeeper().Skip(static_cast<long>(due - framesSkipped_));
        framesSkipped_ = due;
    }
}

void Sound::DeviceRemoved(SDL_AudioDeviceID device, double now) {
    if (device_ == 0 || device != device_) return;
    std::fputs("bax: the sound device has gone; the tones are silent from now on\n", stderr);
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    FallBackToClock(now);
}

}  // namespace bax
