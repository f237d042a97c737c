// Pictures written out as PNG files for a person to look at, and read back, with libpng.
#pragma once

#include <optional>
#include <string>

#include "image.h"

namespace xdriver {

// Writes `image` to `path` as an 8-bit RGB PNG file; throws if the file cannot be written.
void writePng(const Image& image, const std::string& path);

// The picture in the PNG file at `path`, as 8-bit RGB; nothing if it cannot be read as one.
std::optional<Image> readPng(const std::string& path);

}  // namespace xdriver
