// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/desktop/screenshot.h"

#include "host/core/texts.h"
#include "host/desktop/png_image.h"

#include "host/system/system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bax {
namespace {

// Saves the composed screen under the first free numbered name and words the outcome for the
// player. The pixels are composed once, before the search for a name, so every try would write the
// same picture. Creating the file is itself the test of whether a name is free, and a failure
// after that removes the file again.
constexpr int kLastNumber = 999999;

// Four digits are the least, not the most: 7 gives bax-0007.png and 12345 gives bax-12345.png.
std::string NameFor(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "bax-%04d.png", number);
    return name;
}

std::string Refused(const std::string& folder, const std::string& why) {
    return "bax: " +
           Fill(_("cannot save a screenshot in {folder} ({why})"), {{"folder", folder}, {"why", why}});
}

}  // namespace

std::string SaveScreenshot(const pc98::Screen& screen, const std::string& folder) {
    const std::string where = sys::AbsoluteFolder(folder);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pc98::kWidth) * pc98::kHeight);
    pc98::Compose(screen, pixels);

    for (int number = 1; number <= kLastNumber; ++number) {
        const std::string path = sys::PathIn(where, NameFor(number));
        const sys::NewFile made = sys::CreateNewFile(path);
        // Only a taken name leads to the next number; any other failure to create the file ends
        // the search at once.
        if (made.taken) continue;
        if (made.file == nullptr) return Refused(where, _(made.why.c_str()));
        std::FILE* file = made.file;
        std::string error;
        bool written = WritePng(file, pc98::kWidth, pc98::kHeight, pixels, PngAlpha::Opaque, error);
        // The file is closed before the check below, so it is no longer open when a failed picture
        // is removed. A failed close counts as a failed save.
        if (std::fclose(file) != 0 && written) {
            error = std::strerror(errno);
            written = false;
        }
        if (!written) {
            // No half-written picture is left behind under a name of ours.
            sys::RemoveFile(path);
            return Refused(where, _(error.c_str()));
        }
        return "bax: " + Fill(_("screenshot saved as {path}"), {{"path", path}});
    }
    return Refused(where, Fill(_("every name from {first} to {last} is taken"),
                               {{"first", NameFor(1)}, {"last", NameFor(kLastNumber)}}));
}

void TakeScreenshot(const Lookup& environment) {
    sys::WriteLine(SaveScreenshot(pc98::TheScreen(), sys::PicturesFolder(environment)));
}

}  // namespace bax
