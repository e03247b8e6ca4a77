// SPDX-License-Identifier: GPL-2.0-or-later
// Takes the README's pictures of the game: one scripted run of `bax 1234`,
// played in-process on a host of simulated time, its screen saved at three
// moments as 640 x 400 PNG files, dot for dot as the screenshot key saves it.
//
//   make_screens <folder>            writes title.png, lock.png and opened.png
//   make_screens --check <folder>    compares the pictures in <folder> with
//                                    the ones the game draws now
//
// The moments: the title while the lock picture loads, its brackets three
// steps in (the last step before they reach the letters); the lock with its
// dials as the player first sees them (2 3 4 5); the opened lock, after the
// seven keys that open it, during the pause before the run ends.

#include "game/lock.h"
#include "host/desktop/png_image.h"
#include "pc98/clock.h"
#include "pc98/host.h"
#include "pc98/keyboard.h"
#include "pc98/machine.h"
#include "pc98/screen.h"
#include "pc98/tones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Pixels = std::vector<std::uint32_t>;

struct Ended {
    int status;
};

constexpr std::array<std::string_view, 3> kNames{"title", "lock", "opened"};
enum Moment { kTitle, kLock, kOpened };

// The title's left bracket, three steps in: the left half of "［" in row 12, column 35.
bool TitleAtStepThree(const pc98::Screen& screen) {
    const pc98::Cell& cell = screen.At(12, 35);
    return cell.kind == pc98::CellKind::Left && cell.code == 0x816D;
}

bool PictureShown(const pc98::Screen& screen) {
    return std::any_of(screen.pixels.begin(), screen.pixels.end(), [](std::uint8_t p) { return p != 0; });
}

bool DialsOpen() {
    for (int i = 1; i <= kDials; ++i)
        if (Dial[i] != Combination[i]) return false;
    return true;
}

class ScriptedHost final : public pc98::Host {
public:
    std::array<Pixels, 3> shots;
    std::array<bool, 3> taken{};

    double Now() override { return now_; }
    pc98::TimeOfDay Clock() override { return {12, 0, 0, 0}; }

    void Wait(double deadline) override {
        const pc98::Screen& screen = pc98::TheScreen();
        if (!taken[kTitle] && TitleAtStepThree(screen)) Take(kTitle);
        if (!taken[kLock] && PictureShown(screen) && keysGiven_ == 0) Take(kLock);
        if (taken[kLock] && !keys_.empty()) {
            // One key a wait, as a player types them.
            pc98::PushKey(keys_.front());
            keys_.pop_front();
            ++keysGiven_;
        } else if (keys_.empty() && !taken[kOpened] && DialsOpen()) {
            Take(kOpened);
        }
        if (++waits_ > 1000000) {
            std::fputs("make_screens: the run does not end\n", stderr);
            std::exit(1);
        }
        if (deadline > now_) {
            const auto frames = std::lround((deadline - now_) * pc98::kSampleRate);
            pc98::TheBeeper().Skip(frames);
            now_ = deadline;
        }
    }

    [[noreturn]] void Exit(int status) override { throw Ended{status}; }

private:
    void Take(Moment moment) {
        shots[moment].assign(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight, 0);
        pc98::Compose(pc98::TheScreen(), shots[moment]);
        taken[moment] = true;
    }

    double now_ = 0;
    int waits_ = 0;
    int keysGiven_ = 0;
    std::deque<std::string> keys_{pc98::kKeyDown, pc98::kKeyRight, pc98::kKeyDown, pc98::kKeyRight,
                                  pc98::kKeyDown, pc98::kKeyRight, pc98::kKeyDown};
};

std::string PathOf(const std::string& folder, std::string_view name) {
    return folder + "/" + std::string(name) + ".png";
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: make_screens [--check] <folder>\n");
        return 2;
    }

    ScriptedHost host;
    pc98::AttachHost(host);
    pc98::ResetMachine();
    pc98::SetPaced(true);  // the title's loading and the opened lock's pause take their time
    const std::vector<std::string> arguments{"1234"};
    int status = -1;
    try {
        RunProgram(arguments);
    } catch (const Ended& end) {
        status = end.status;
    }
    if (status != 0) {
        std::fprintf(stderr, "make_screens: the run ended with status %d\n", status);
        return 1;
    }

    const std::string folder = argv[argc - 1];
    int failures = 0;
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        const std::string path = PathOf(folder, kNames[i]);
        if (!host.taken[i]) {
            std::fprintf(stderr, "make_screens: the run never showed the %s\n", kNames[i].data());
            ++failures;
            continue;
        }
        std::string error;
        if (check) {
            int width = 0, height = 0;
            Pixels pixels;
            if (!bax::ReadPngFile(path, width, height, pixels, error)) {
                std::fprintf(stderr, "make_screens: cannot read %s (%s)\n", path.c_str(), error.c_str());
                ++failures;
                continue;
            }
            for (std::uint32_t& p : pixels) p &= 0xFFFFFF;
            if (width != pc98::kWidth || height != pc98::kHeight || pixels != host.shots[i]) {
                std::fprintf(stderr,
                             "make_screens: %s is not what the game shows now; "
                             "run make_screens %s to take it again\n",
                             path.c_str(), folder.c_str());
                ++failures;
            }
        } else if (!bax::WritePngFile(path, pc98::kWidth, pc98::kHeight, host.shots[i], bax::PngAlpha::Opaque,
                                      error)) {
            std::fprintf(stderr, "make_screens: cannot write %s (%s)\n", path.c_str(), error.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
