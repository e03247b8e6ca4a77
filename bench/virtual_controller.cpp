// SPDX-License-Identifier: GPL-2.0-or-later
// A game controller for the benchmark, preloaded (LD_PRELOAD) into the
// program it measures: SDL's virtual joysticks exist only inside the process
// that makes them, and the benchmark's machine may have no /dev/uinput for a
// controller the kernel would show to every program.
//
// When the program starts SDL's game controller subsystem, one virtual game
// controller of every button and axis SDL knows is plugged in, as a real
// one already plugged in would be found then. With BAX_BENCH_PAD=FIFO its
// buttons are pressed from outside: each line written to the FIFO, "NAME 1"
// or "NAME 0", NAME a button as SDL names it ("dpup"), presses or lets go
// of that button; the writer (bench/probe.cpp) keeps the time itself.

#include <SDL.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

SDL_Joystick* controller = nullptr;

void Attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "bax benchmark controller";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        std::fprintf(stderr, "virtual controller: %s\n", SDL_GetError());
        return;
    }
    // Opened here too, as SDL sets a virtual joystick's buttons only on an open one.
    controller = SDL_JoystickOpen(index);
}

// Takes "NAME 0|1" lines from the FIFO for as long as the program runs,
// opening it again whenever its writer has gone.
void Listen(const char* path) {
    for (;;) {
        std::FILE* fifo = std::fopen(path, "r");
        if (fifo == nullptr) return;
        char name[64];
        int down = 0;
        while (std::fscanf(fifo, "%63s %d", name, &down) == 2) {
            const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name);
            if (button != SDL_CONTROLLER_BUTTON_INVALID && controller != nullptr)
                SDL_JoystickSetVirtualButton(controller, button, down != 0 ? 1 : 0);
        }
        std::fclose(fifo);
    }
}

}  // namespace

extern "C" int SDL_InitSubSystem(Uint32 flags) {
    using Init = int (*)(Uint32);
    static const auto real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
    const int status = real(flags);
    static bool done = false;
    if (status == 0 && (flags & SDL_INIT_GAMECONTROLLER) != 0 && !done) {
        done = true;
        Attach();
        if (const char* path = std::getenv("BAX_BENCH_PAD"); path != nullptr && *path != 0)
            std::thread(Listen, path).detach();
    }
    return status;
}
