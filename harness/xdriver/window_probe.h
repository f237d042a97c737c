// What a window holds, read back from the X server as piglit's probes read a framebuffer: its
// pixels as they are on screen, and the OpenGL mode GLX says its visual was made with.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "image.h"

namespace xdriver {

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

}  // namespace xdriver
