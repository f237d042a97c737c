#include "window_probe.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

namespace xdriver {

std::optional<Image> capture(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return std::nullopt;
    }
    // The window can go, or be unmapped, after its attributes were read. The server then answers
    // with an error and this is null, provided an error handler such as XClient's is installed:
    // Xlib's default one ends the process.
    XImage* shot = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        return std::nullopt;
    }
    // Each mask is a contiguous run of bits; the shift brings its top 8 bits down to a byte.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (((mask >> shift) & 1UL) == 0 && shift < 32) {
            ++shift;
        }
        int bits = 0;
        while (((mask >> (shift + bits)) & 1UL) != 0) {
            ++bits;
        }
        const unsigned long value = (pixel & mask) >> shift;
        // A narrow channel is moved up to the top of the byte and its low bits stay 0: with mask
        // 0xf800, shift is 11 and bits is 5, so a full 31 becomes 248, not 255.
        return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
    };
    Image image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.reserve(static_cast<std::size_t>(image.width) *
                         static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.pixels.push_back({channel(pixel, shot->red_mask),
                                    channel(pixel, shot->green_mask),
                                    channel(pixel, shot->blue_mask)});
        }
    }
    XDestroyImage(shot);
    return image;
}

std::optional<GlxMode> glxMode(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return std::nullopt;
    }
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
    if (visual == nullptr) {
        return std::nullopt;
    }
    // glXGetConfig returns 0 on success. A visual without OpenGL support leaves `mode` empty, and
    // the other attributes are not asked for.
    int usesGl = 0;
    std::optional<GlxMode> mode;
    if (glXGetConfig(display, visual, GLX_USE_GL, &usesGl) == 0 && usesGl != 0) {
        int rgba = 0;
        int doubleBuffered = 0;
        mode = GlxMode{};
        glXGetConfig(display, visual, GLX_RGBA, &rgba);
        glXGetConfig(display, visual, GLX_DOUBLEBUFFER, &doubleBuffered);
        glXGetConfig(display, visual, GLX_DEPTH_SIZE, &mode->depthBits);
        glXGetConfig(display, visual, GLX_STENCIL_SIZE, &mode->stencilBits);
        glXGetConfig(display, visual, GLX_ALPHA_SIZE, &mode->alphaBits);
        mode->rgba = rgba != 0;
        mode->doubleBuffered = doubleBuffered != 0;
    }
    XFree(visual);
    return mode;
}

}  // namespace xdriver
