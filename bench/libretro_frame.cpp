// SPDX-License-Identifier: GPL-2.0-or-later
// What one frame of the libretro core costs: the processor time of the
// frontend's thread over one retro_run, as a frontend of its own loads and
// plays the core (the combination 1234, no sound device, no window), while
// the player thinks (the dial loop left alone) and while the opening runs,
// and what loading a save state of a long run costs. Prints figures; judges
// nothing.
//
//   bax_libretro_bench [CORE]      (the build's bax_libretro.so by default)

#include <libretro.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::uint16_t buttons = 0;

bool Environment(unsigned command, void* data) {
    switch (command) {
        case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: return true;
        case RETRO_ENVIRONMENT_GET_CAN_DUPE: *static_cast<bool*>(data) = true; return true;
        case RETRO_ENVIRONMENT_GET_INPUT_BITMASKS: return true;
        case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION: *static_cast<unsigned*>(data) = 2; return true;
        case RETRO_ENVIRONMENT_SET_CORE_OPTIONS_V2: return true;
        case RETRO_ENVIRONMENT_GET_VARIABLE: {
            auto* variable = static_cast<retro_variable*>(data);
            static const char* const kDigits[] = {"1", "2", "3", "4"};
            if (std::strcmp(variable->key, "bax_combination") == 0)
                variable->value = "fixed";
            else if (std::strncmp(variable->key, "bax_digit_", 10) == 0)
                variable->value = kDigits[variable->key[10] - '1'];
            else
                return false;
            return true;
        }
        default: return false;
    }
}
void Video(const void*, unsigned, unsigned, size_t) {}
size_t Audio(const std::int16_t*, size_t frames) { return frames; }
void Sample(std::int16_t, std::int16_t) {}
void Poll() {}
std::int16_t State(unsigned, unsigned, unsigned, unsigned id) {
    return static_cast<std::int16_t>(id == RETRO_DEVICE_ID_JOYPAD_MASK ? buttons : (buttons >> id) & 1);
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Core {
    void* library;
    template <typename F>
    F Get(const char* name) {
        void* symbol = dlsym(library, name);
        if (symbol == nullptr) {
            std::fprintf(stderr, "bax_libretro_bench: the core has no %s\n", name);
            std::exit(1);
        }
        return reinterpret_cast<F>(symbol);
    }
};

// Each frame's processor time, in microseconds.
std::vector<double> Frames(void (*run)(), int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const double start = ThreadSeconds();
        run();
        times.push_back((ThreadSeconds() - start) * 1e6);
    }
    return times;
}

void Print(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times) sum += t;
    const double mean = sum / static_cast<double>(times.size());
    std::printf(
        "%-34s %6zu frames  median %7.1f us  mean %7.1f us  99th %7.1f us  max %8.1f us"
        "  = %.3f %% of a core at 60 frames/s\n",
        what, times.size(), times[times.size() / 2], mean, times[times.size() * 99 / 100], times.back(),
        mean * 60 / 1e4);
}

}  // namespace

int main(int argc, char* argv[]) {
    const char* path = argc > 1 ? argv[1] : BAX_LIBRETRO_CORE;
    Core core{dlopen(path, RTLD_NOW | RTLD_LOCAL)};
    if (core.library == nullptr) {
        std::fprintf(stderr, "bax_libretro_bench: %s\n", dlerror());
        return 1;
    }
    core.Get<void (*)(retro_environment_t)>("retro_set_environment")(Environment);
    core.Get<void (*)(retro_video_refresh_t)>("retro_set_video_refresh")(Video);
    core.Get<void (*)(retro_audio_sample_t)>("retro_set_audio_sample")(Sample);
    core.Get<void (*)(retro_audio_sample_batch_t)>("retro_set_audio_sample_batch")(Audio);
    core.Get<void (*)(retro_input_poll_t)>("retro_set_input_poll")(Poll);
    core.Get<void (*)(retro_input_state_t)>("retro_set_input_state")(State);
    core.Get<void (*)()>("retro_init")();
    core.Get<bool (*)(const retro_game_info*)>("retro_load_game")(nullptr);
    auto run = core.Get<void (*)()>("retro_run");
    auto reset = core.Get<void (*)()>("retro_reset");
    auto size = core.Get<size_t (*)()>("retro_serialize_size");
    auto save = core.Get<bool (*)(void*, size_t)>("retro_serialize");
    auto load = core.Get<bool (*)(const void*, size_t)>("retro_unserialize");

    constexpr unsigned kOpening[] = {RETRO_DEVICE_ID_JOYPAD_DOWN, RETRO_DEVICE_ID_JOYPAD_RIGHT,
                                     RETRO_DEVICE_ID_JOYPAD_DOWN, RETRO_DEVICE_ID_JOYPAD_RIGHT,
                                     RETRO_DEVICE_ID_JOYPAD_DOWN, RETRO_DEVICE_ID_JOYPAD_RIGHT,
                                     RETRO_DEVICE_ID_JOYPAD_DOWN};
    std::vector<double> title, idle, opening;
    constexpr int kRuns = 20;
    for (int r = 0; r < kRuns; ++r) {
        if (r > 0) reset();
        auto frames = Frames(run, 125);
        title.insert(title.end(), frames.begin(), frames.end());
        frames = Frames(run, 600);  // ten seconds of thinking
        idle.insert(idle.end(), frames.begin(), frames.end());
        for (std::size_t press = 0; press < std::size(kOpening); ++press) {
            buttons = static_cast<std::uint16_t>(1u << kOpening[press]);
            // From the last turn on: the bar slides open, the lock stands
            // its second, and the run ends.
            if (press + 1 == std::size(kOpening)) {
                frames = Frames(run, 2);
                buttons = 0;
                const auto rest = Frames(run, 64);
                frames.insert(frames.end(), rest.begin(), rest.end());
                opening.insert(opening.end(), frames.begin(), frames.end());
                break;
            }
            run(), run();
            buttons = 0;
            run(), run();
        }
    }
    Print("the title (2 s, 120 frames)", title);
    Print("the player thinks (dial loop idle)", idle);
    Print("the opening (last turn to the end)", opening);

    // A save state of a run of ten minutes of thinking: loading it plays them again.
    reset();
    Frames(run, 10 * 60 * 60);
    std::vector<std::uint8_t> state(size());
    if (save(state.data(), state.size())) {
        const double start = ThreadSeconds();
        load(state.data(), state.size());
        std::printf("loading a save state of a 10-minute run: %.1f ms\n", (ThreadSeconds() - start) * 1e3);
    }
    core.Get<void (*)()>("retro_unload_game")();
    core.Get<void (*)()>("retro_deinit")();
    dlclose(core.library);
    return 0;
}
