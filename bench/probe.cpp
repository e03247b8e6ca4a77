// SPDX-License-Identifier: GPL-2.0-or-later
// The benchmark's eyes and fingers on the X server, quick enough to time a
// program from outside to a fraction of a millisecond. All times are
// CLOCK_MONOTONIC nanoseconds, the clock of BAX_TRACE's record.
//
//   probe map NAME
//       Prints "ready" once it watches the screen's top-level windows, then
//       "mapped NS WINDOW" for the next window of that name to be mapped and
//       to last half a second, and ends.
//   probe keys WINDOW X Y W H INTERVAL_MS KEY...
//       Presses and releases each key in turn as a keyboard does (XTEST), to
//       whatever has the focus, INTERVAL_MS apart. For a key written +KEY it
//       then reads the window's W x H region at (X, Y) until it changes:
//       "key NS LATENCY_NS" (or "key NS timeout" after 2 s); for a plain KEY
//       just "key NS". A KEY written pad:BUTTON (+pad:BUTTON) is the button
//       of the benchmark's virtual controller (bench/virtual_controller.cpp)
//       instead, as SDL names it ("dpup"), pressed and let go through the
//       FIFO that BAX_BENCH_PAD names.
//   probe grab WINDOW X Y W H
//       Prints the region's distinct pixel values, in hex.
//
// XTEST comes from libXtst.so.6, which xdotool brings along, opened at run
// time so that building needs nothing but Xlib's headers.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace {

long long NowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void SleepNs(long long ns) {
    timespec t{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
    while (nanosleep(&t, &t) != 0) {
    }
}

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "probe: %s\n", what);
    std::exit(1);
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

Display* Open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) Die("cannot open the display");
    return display;
}

// The region's pixels, or an empty vector when the window cannot be read.
std::vector<unsigned long> Grab(Display* display, Window window, int x, int y, int w, int h) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    pixels.reserve(static_cast<std::size_t>(w) * h);
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column) pixels.push_back(XGetPixel(image, column, row));
    XDestroyImage(image);
    return pixels;
}

// SDL may map a window, then destroy it and map another in its place (its
// OpenGL renderer wants a window of another visual): the one that stays is
// the one that counts, so a map is only taken once the window has lasted.
int Map(int argc, char* argv[]) {
    if (argc != 3) Die("map NAME");
    const std::string wanted = argv[2];
    Display* display = Open();
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    constexpr long long kLasting = 500000000LL;
    Window window = 0;
    long long mapped = 0;
    for (;;) {
        while (XPending(display) == 0) {
            if (window != 0 && NowNs() - mapped > kLasting) {
                std::printf("mapped %lld %lu\n", mapped, window);
                std::fflush(stdout);
                XCloseDisplay(display);
                return 0;
            }
            SleepNs(1000000);
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            const long long when = NowNs();
            char* name = nullptr;
            if (XFetchName(display, event.xmap.window, &name) != 0 && name != nullptr) {
                if (wanted == name) {
                    window = event.xmap.window;
                    mapped = when;
                }
                XFree(name);
            }
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
            window = 0;
        }
    }
}

int Keys(int argc, char* argv[]) {
    if (argc < 9) Die("keys WINDOW X Y W H INTERVAL_MS KEY...");
    Display* display = Open();
    XSetErrorHandler(IgnoreErrors);
    const Window window = std::strtoul(argv[2], nullptr, 0);
    const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    const int w = std::atoi(argv[5]), h = std::atoi(argv[6]);
    const long long interval = std::atoll(argv[7]) * 1000000LL;

    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtst == nullptr) Die("libXtst.so.6 is missing (install xdotool)");
    using FakeKey = int (*)(Display*, unsigned, Bool, unsigned long);
    auto fakeKey = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
    if (fakeKey == nullptr) Die("libXtst.so.6 has no XTestFakeKeyEvent");

    std::FILE* pad = nullptr;
    for (int i = 8; i < argc; ++i) {
        const bool watch = argv[i][0] == '+';
        const char* name = argv[i] + (watch ? 1 : 0);
        const bool button = std::strncmp(name, "pad:", 4) == 0;
        KeyCode code = 0;
        if (button) {
            name += 4;
            if (pad == nullptr) {
                const char* path = std::getenv("BAX_BENCH_PAD");
                if (path == nullptr || (pad = std::fopen(path, "w")) == nullptr)
                    Die("BAX_BENCH_PAD names no FIFO to press the controller's buttons through");
            }
        } else {
            const KeySym sym = XStringToKeysym(name);
            code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
            if (code == 0) Die("unknown key");
        }
        // Presses or lets go of the key or the button.
        const auto press = [&](bool down) {
            if (button) {
                std::fprintf(pad, "%s %d\n", name, down ? 1 : 0);
                std::fflush(pad);
            } else {
                fakeKey(display, code, down ? True : False, CurrentTime);
                XFlush(display);
            }
        };
        const std::vector<unsigned long> before =
            watch ? Grab(display, window, x, y, w, h) : std::vector<unsigned long>{};

        const long long sent = NowNs();
        press(true);
        std::string result = "";
        if (watch) {
            result = " timeout";
            while (NowNs() - sent < 2000000000LL) {
                const std::vector<unsigned long> now = Grab(display, window, x, y, w, h);
                if (!now.empty() && now != before) {
                    result = " " + std::to_string(NowNs() - sent);
                    break;
                }
            }
        }
        press(false);
        std::printf("key %lld%s\n", sent, result.c_str());
        std::fflush(stdout);
        const long long next = sent + interval;
        if (next > NowNs()) SleepNs(next - NowNs());
    }
    if (pad != nullptr) std::fclose(pad);
    XCloseDisplay(display);
    return 0;
}

int GrabCommand(int argc, char* argv[]) {
    if (argc != 7) Die("grab WINDOW X Y W H");
    Display* display = Open();
    XSetErrorHandler(IgnoreErrors);
    const std::vector<unsigned long> pixels =
        Grab(display, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]), std::atoi(argv[4]),
             std::atoi(argv[5]), std::atoi(argv[6]));
    for (unsigned long pixel : std::set<unsigned long>(pixels.begin(), pixels.end()))
        std::printf("%06lx\n", pixel);
    XCloseDisplay(display);
    return pixels.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "map") return Map(argc, argv);
    if (command == "keys") return Keys(argc, argv);
    if (command == "grab") return GrabCommand(argc, argv);
    Die("usage: probe map NAME | keys WINDOW X Y W H INTERVAL_MS KEY... | grab WINDOW X Y W H");
}
