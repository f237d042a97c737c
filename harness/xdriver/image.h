// A picture as the harness holds it: 8-bit RGB pixels, row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xdriver {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};
static_assert(sizeof(Rgb) == 3, "the pixels are packed, as a PNG row is");

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row from the top-left corner

    const Rgb& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

}  // namespace xdriver
