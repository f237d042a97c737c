// What a window holds, read back from the X server as piglit's probes read a framebuffer: its
// pixels as they are on screen, and the OpenGL mode GLX says its visual was made with; and
// pixels written out as a PNG file for a person to look at.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace xdriver {

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row from the top-left corner

    const Rgb& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// What GLX says of the visual a window was made with.
struct GlxMode {
    bool rgba = false;
    bool doubleBuffered = false;
    int depthBits = 0;
    int stencilBits = 0;
    int alphaBits = 0;
};

// The window's pixels as they are on screen now; nullopt if it cannot be read (gone).
std::optional<Image> capture(Display* display, Window window);

// The OpenGL mode of the window's visual; nullopt if GLX knows none for it.
std::optional<GlxMode> glxMode(Display* display, Window window);

// Writes `image` to `path` as an 8-bit RGB PNG file; throws if the file cannot be written.
void writePng(const Image& image, const std::string& path);

}  // namespace xdriver
