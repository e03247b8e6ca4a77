// SPDX-License-Identifier: GPL-2.0-or-later
// Whole-file reads and writes for in-process tests.
#pragma once

#include <string>

std::string Contents(const std::string& path);
void Write(const std::string& path, const std::string& text);
