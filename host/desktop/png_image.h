// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures written as PNG files by libpng, for the screenshot key and the
// build's tools (the icons, the README's pictures).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace bax {

enum class PngAlpha { Opaque, Kept };

// Writes a PNG of `width` x `height` pixels, rows top to bottom, each pixel
// 0xAARRGGBB (the alpha byte is ignored when Opaque: 8-bit RGB then; 8-bit
// RGBA when Kept). The file is left open. On failure `error` says why.
bool WritePng(std::FILE* file, int width, int height, std::span<const std::uint32_t> pixels, PngAlpha alpha,
              std::string& error);

// The same into a new or truncated file at `path`.
bool WritePngFile(const std::string& path, int width, int height, std::span<const std::uint32_t> pixels,
                  PngAlpha alpha, std::string& error);

// Reads any PNG file back as 0xAARRGGBB pixels, for checking what was written.
bool ReadPngFile(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels,
                 std::string& error);

}  // namespace bax
