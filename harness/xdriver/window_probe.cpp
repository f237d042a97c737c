/*
 * Reads a window's pixels and OpenGL mode from the X server, and turns pixels into a PNG without
 * an image library. Both readers start from the window's attributes and give nullopt when the
 * server refuses them. The writer builds the whole file in memory before it opens the output: rows
 * become a zlib stream, the stream becomes a chunk, and each chunk gets its length and checksum
 * from the helpers at the top.
 */
#include "window_probe.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

namespace xdriver {

namespace {

// PNG's and zlib's checksums, as their specifications give them.
std::uint32_t crc32(const std::vector<std::uint8_t>& bytes, std::size_t from) {
    // Built once, on the first call: each entry is what one byte becomes after eight shift-and-xor
    // steps, so the loop below takes a byte at a time instead of a bit.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < entries.size(); ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1U) != 0 ? 0xedb88320U ^ (c >> 1U) : c >> 1U;
            }
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t c = 0xffffffffU;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        c = table[(c ^ bytes[i]) & 0xffU] ^ (c >> 8U);
    }
    return c ^ 0xffffffffU;
}

// Both sums are reduced at each byte, so they never overflow and each fits its 16-bit half of the
// result. No bytes give 1; a single zero byte gives a = 1, b = 1, so 0x00010001.
std::uint32_t adler32(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : bytes) {
        a = (a + byte) % 65521U;
        b = (b + a) % 65521U;
    }
    return (b << 16U) | a;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> static_cast<unsigned>(shift)));
    }
}

// The length counts the data alone, but the checksum covers type and data, hence typeAt is taken
// after the length is written. `type` must have at least four characters. Empty data still makes a
// full chunk, as IEND needs.
void putChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crc32(out, typeAt));
}

}  // namespace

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

// Uncompressed: the image data in stored deflate blocks, which any PNG reader takes and which
// needs no library. A failed check's pictures are few and small.
void writePng(const Image& image, const std::string& path) {
    // Each row is one filter byte and three bytes a pixel, so a 2 by 2 image gives 14 bytes.
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.width; ++x) {
            const Rgb& pixel = image.at(x, y);
            raw.insert(raw.end(), {pixel.r, pixel.g, pixel.b});
        }
    }
    std::vector<std::uint8_t> zlib{0x78, 0x01};
    constexpr std::size_t Block = 65535;
    // `at == 0` lets an empty image through once, for the stream needs a final block even with no
    // data. 70000 bytes make a block of 65535 and a last one of 4465.
    for (std::size_t at = 0; at < raw.size() || at == 0; at += Block) {
        const std::size_t length = std::min(Block, raw.size() - at);
        const bool last = at + length >= raw.size();
        // A stored block opens with its final flag, then its length and the length's complement,
        // low byte first: a last block of 14 bytes starts 01 0e 00 f1 ff.
        zlib.push_back(last ? 1 : 0);
        zlib.push_back(static_cast<std::uint8_t>(length & 0xffU));
        zlib.push_back(static_cast<std::uint8_t>(length >> 8U));
        zlib.push_back(static_cast<std::uint8_t>(~length & 0xffU));
        zlib.push_back(static_cast<std::uint8_t>((~length >> 8U) & 0xffU));
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        if (last) {
            break;
        }
    }
    // The checksum is of the rows, not of the blocks around them, and goes high byte first, unlike
    // the block lengths.
    putBigEndian(zlib, adler32(raw));

    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(image.width));
    putBigEndian(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    std::vector<std::uint8_t> file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", zlib);
    putChunk(file, "IEND", {});

    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // A failed open leaves the stream failed too, so it also ends up here.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace xdriver
