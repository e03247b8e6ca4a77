// SPDX-License-Identifier: GPL-2.0-or-later
// The floor: the least an SDL2 program can do with the window and sound
// device bax has, for the benchmark to set bax's figures beside.
//
// It opens a 640 x 400 window named "BAX floor" with a renderer, presents one
// black frame, opens the default sound device as bax does (48000 Hz, mono,
// signed 16-bit, 512 frames, no changes allowed) and then waits for events.
// It answers a key the quickest way there is: the next frame in another
// grey, and a 69 Hz tone of 13 ticks in the next sound buffer. It ends when
// the window is closed.
//
// With BAX_TRACE=FILE it writes the same record as bax: "key NS" when a key
// arrives and "sound NS" when a buffer that starts a sound is handed to the
// device, NS being CLOCK_MONOTONIC nanoseconds.

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kRate = 48000;
constexpr int kToneFrames = 1039;  // 13 ticks of 1/600.5 s
constexpr int kHalfPeriod = 348;   // 69 Hz

int traceFd = -1;
std::atomic<int> toneLeft{0};
std::atomic<bool> toneAsked{false};
int phase = 0;

long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void Trace(const char* what) {
    if (traceFd < 0) return;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%s %lld\n", what, NowNs());
    if (n > 0) (void)!write(traceFd, line, static_cast<size_t>(n));
}

void Pull(void*, Uint8* stream, int bytes) {
    auto* out = reinterpret_cast<Sint16*>(stream);
    const int frames = bytes / 2;
    if (toneAsked.exchange(false)) {
        toneLeft = kToneFrames;
        phase = 0;
    }
    int left = toneLeft.load();
    if (left == kToneFrames) Trace("sound");
    for (int i = 0; i < frames; ++i) {
        if (left > 0) {
            out[i] = (phase / kHalfPeriod) % 2 == 0 ? 6000 : -6000;
            ++phase;
            --left;
        } else {
            out[i] = 0;
        }
    }
    toneLeft = left;
}

void Draw(SDL_Renderer* renderer, Uint8 grey) {
    SDL_SetRenderDrawColor(renderer, grey, grey, grey, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

}  // namespace

int main() {
    if (const char* path = std::getenv("BAX_TRACE"); path != nullptr && *path != 0)
        traceFd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);

    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 2;
    }
    SDL_Window* window = SDL_CreateWindow("BAX floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640,
                                          400, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 2;
    }
    Draw(renderer, 0);

    SDL_AudioSpec desired{};
    desired.freq = kRate;
    desired.format = AUDIO_S16SYS;
    desired.channels = 1;
    desired.samples = 512;
    desired.callback = Pull;
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, 0);
    if (device == 0)
        std::fprintf(stderr, "floor: no sound (%s)\n", SDL_GetError());
    else
        SDL_PauseAudioDevice(device, 0);

    Uint8 grey = 0;
    SDL_Event event;
    while (SDL_WaitEvent(&event) != 0) {
        if (event.type == SDL_QUIT) break;
        if (event.type == SDL_KEYDOWN) {
            Trace("key");
            toneAsked = true;
            grey = static_cast<Uint8>(grey ^ 0xFF);
            Draw(renderer, grey);
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            Draw(renderer, grey);
        }
    }
    if (device != 0) SDL_CloseAudioDevice(device);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
