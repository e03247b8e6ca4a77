// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/files.h"

#include <fstream>
#include <sstream>

// Both ways use binary mode, so line ends stay as they are; a file that cannot be opened reads as
// empty.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}
