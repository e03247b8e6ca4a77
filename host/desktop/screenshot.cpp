// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/screenshot.h"

#include "host/desktop/png_image.h"

#include "host/system/system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bax {
namespace {

constexpr int kLastNumber = 999999;

std::string NameFor(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "bax-%04d.png", number);
    return name;
}

std::string Refused(const std::string& folder, const std::string& why) {
    return "bax: cannot save a screenshot in " + folder + " (" + why + ")";
}

}  // namespace

std::string SaveScreenshot(const pc98::Screen& screen, const std::string& folder) {
    const std::string where = sys::AbsoluteFolder(folder);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pc98::Compose(screen, pixels);

    for (int number = 1; number <= kLastNumber; ++number) {
        const std::string path = sys::PathIn(where, NameFor(number));
        const sys::NewFile made = sys::CreateNewFile(path);
        if (made.taken) continue;
        if (made.file == nullptr) return Refused(where, made.why);
        std::FILE* file = made.file;
        std::string error;
        bool written = WritePng(file, pc98::kWidth, pc98::kHeight, pixels, PngAlpha::Opaque, error);
        if (std::fclose(file) != 0 && written) {
            error = std::strerror(errno);
            written = false;
        }
        if (!written) {
            // No half-written picture is left behind under a name of ours.
            sys::RemoveFile(path);
            return Refused(where, error);
        }
        return "bax: screenshot saved as " + path;
    }
    return Refused(where, "every name from " + NameFor(1) + " to " + NameFor(kLastNumber) + " is taken");
}

void TakeScreenshot(const Lookup& environment) {
    const std::string line = SaveScreenshot(pc98::TheScreen(), sys::PicturesFolder(environment));
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace bax
