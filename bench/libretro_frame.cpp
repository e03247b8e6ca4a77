// SPDX-License-Identifier: GPL-2.0-or-later
// What one frame of the libretro core costs: the processor time of the
// frontend's thread over one retro_run, as a frontend of its own loads and
// plays the core (the combination 1234, no sound device, no window), while
// the player thinks (the dial loop left alone) and while the opening runs,
// and what saving and loading a state costs after long runs of each kind,
// alone and before every frame. Prints figures; judges nothing.
//
//   bax_libretro_bench [--states FOLDER] [CORE]   (the build's bax_libretro.so by default)
//
// With --states, each run's state is left in FOLDER too (direction, session,
// hour, thinking), for a frontend to load (bench/retroarch_runahead.sh).

#include <libretro.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::uint16_t buttons = 0;

// The core's log and messages go nowhere: they would interleave with the figures.
void Log(retro_log_level, const char*, ...) {}

bool Environment(unsigned command, void* data) {
    switch (command) {
        case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
            static_cast<retro_log_callback*>(data)->log = Log;
            return true;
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
    std::string states;
    const char* path = BAX_LIBRETRO_CORE;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--states") == 0 && i + 1 < argc) {
            states = argv[++i];
        } else {
            path = argv[i];
        }
    }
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

    // Save states: a save and a load after a run of each kind, each the
    // median of several, and then the cost of a frame with a save and a
    // load before it, as run-ahead and rewind do, beside the frame alone.
    std::vector<std::uint8_t> state(size());
    const auto saveAndLoad = [&](const char* what, const char* name) {
        if (!states.empty() && save(state.data(), state.size()))
            std::ofstream(states + "/" + name + ".state", std::ios::binary)
                .write(reinterpret_cast<const char*>(state.data()),
                       static_cast<std::streamsize>(state.size()));
        std::vector<double> saves, loads;
        for (int i = 0; i < 9; ++i) {
            double start = ThreadSeconds();
            const bool saved = save(state.data(), state.size());
            saves.push_back((ThreadSeconds() - start) * 1e3);
            start = ThreadSeconds();
            const bool loaded = saved && load(state.data(), state.size());
            loads.push_back((ThreadSeconds() - start) * 1e3);
            if (!loaded) {
                std::printf("%-52s the state could not be %s\n", what, saved ? "loaded" : "saved");
                return;
            }
        }
        // Loaded into another run, as from a file after a restart: the
        // game entered again, where a load over its own run puts it back in place.
        std::vector<double> fresh;
        for (int i = 0; i < 9; ++i) {
            reset();
            const double start = ThreadSeconds();
            load(state.data(), state.size());
            fresh.push_back((ThreadSeconds() - start) * 1e3);
        }
        std::sort(saves.begin(), saves.end());
        std::sort(loads.begin(), loads.end());
        std::sort(fresh.begin(), fresh.end());
        std::printf(
            "%-52s save %6.3f ms  load %6.3f ms, into another run %6.3f ms  (medians of 9; %zu bytes)\n",
            what, saves[4], loads[4], fresh[4], state.size());
        std::vector<double> alone = Frames(run, 600), both;
        for (int i = 0; i < 600; ++i) {
            const double start = ThreadSeconds();
            save(state.data(), state.size());
            load(state.data(), state.size());
            run();
            both.push_back((ThreadSeconds() - start) * 1e6);
        }
        Print("  then a frame alone", alone);
        Print("  then a save, a load and a frame", both);
    };
    const auto play = [&](int frames, auto buttonsAt) {
        for (int frame = 0; frame < frames; ++frame) {
            buttons = buttonsAt(frame);
            run();
        }
        buttons = 0;
    };
    constexpr int kMinute = 60 * 60;
    const auto bit = [](unsigned button) { return static_cast<std::uint16_t>(1u << button); };
    // A direction pressed every frame: up and right by turns, each frame a new press.
    reset();
    play(10 * kMinute, [&](int frame) {
        return bit(frame % 2 == 0 ? RETRO_DEVICE_ID_JOYPAD_UP : RETRO_DEVICE_ID_JOYPAD_RIGHT);
    });
    saveAndLoad("after 10 minutes of a direction every frame", "direction");
    // A player's session: a tap of a direction each second.
    constexpr unsigned kTaps[] = {RETRO_DEVICE_ID_JOYPAD_UP, RETRO_DEVICE_ID_JOYPAD_RIGHT,
                                  RETRO_DEVICE_ID_JOYPAD_UP, RETRO_DEVICE_ID_JOYPAD_LEFT,
                                  RETRO_DEVICE_ID_JOYPAD_DOWN};
    const auto tapASecond = [&](int frame) -> std::uint16_t {
        return frame % 60 < 2 ? bit(kTaps[(frame / 60) % std::size(kTaps)]) : 0;
    };
    reset();
    play(10 * kMinute, tapASecond);
    saveAndLoad("after a 10-minute session, a tap a second", "session");
    reset();
    play(60 * kMinute, tapASecond);
    saveAndLoad("after an hour's session, a tap a second", "hour");
    reset();
    play(10 * kMinute, [](int) -> std::uint16_t { return 0; });
    saveAndLoad("after 10 minutes of thinking", "thinking");
    core.Get<void (*)()>("retro_unload_game")();
    core.Get<void (*)()>("retro_deinit")();
    dlclose(core.library);
    return 0;
}
