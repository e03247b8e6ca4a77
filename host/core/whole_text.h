// SPDX-License-Identifier: GPL-2.0-or-later
// A text of the program's own, read so that the optimiser cannot see its
// bytes. Knowing them, an optimiser copies a short text as immediates and
// 16-byte constants, cut wherever the pieces end ("...for mor" in one,
// "re.\n" in the next), and a reader of the program file's strings, as
// lintian is, then meets words that are not there. Copied from where it
// stands, as it is here, a text stays whole in the program file at every
// level of optimisation. The package's test reads a Release build with
// lintian as well, and names any text cut into such a word; that text is
// then read through here.
#pragma once

#include <string_view>

namespace bax {

inline std::string_view WholeText(const char* text) {
    // The optimiser may assume nothing of what a volatile holds.
    const char* volatile unseen = text;
    return unseen;
}

}  // namespace bax
