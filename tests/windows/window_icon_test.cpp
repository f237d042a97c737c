// The Windows program's window carries the project's icon, as the title bar and the taskbar
// show it: freeglut gives its window class the icon resource named GLUT_ICON, and wine hands
// a window's icon on to X as _NET_WM_ICON. A program without that resource would show
// Windows' (wine's) own.
#include <X11/Xatom.h>

#include "program_fixture.h"

namespace {

struct Argb {
    unsigned alpha;
    unsigned red;
    unsigned green;
    unsigned blue;
};

// One image of _NET_WM_ICON: its width, height and ARGB pixels row by row.
struct IconImage {
    int size = 0;
    std::vector<long> pixels;

    Argb at(int x, int y) const {
        const auto row = static_cast<std::size_t>(y) * static_cast<std::size_t>(size);
        const auto pixel = static_cast<unsigned long>(pixels[row + static_cast<std::size_t>(x)]);
        return {static_cast<unsigned>((pixel >> 24) & 0xff),
                static_cast<unsigned>((pixel >> 16) & 0xff),
                static_cast<unsigned>((pixel >> 8) & 0xff), static_cast<unsigned>(pixel & 0xff)};
    }
};

std::vector<IconImage> iconImages(const std::vector<long>& property) {
    std::vector<IconImage> images;
    for (std::size_t at = 0; at + 2 <= property.size();) {
        const long width = property[at];
        const long height = property[at + 1];
        const auto count = static_cast<std::size_t>(width * height);
        if (width <= 0 || width != height || at + 2 + count > property.size()) {
            break;
        }
        IconImage image;
        image.size = static_cast<int>(width);
        image.pixels.assign(property.begin() + static_cast<std::ptrdiff_t>(at + 2),
                            property.begin() + static_cast<std::ptrdiff_t>(at + 2 + count));
        images.push_back(std::move(image));
        at += 2 + count;
    }
    return images;
}

// Points of packaging/interactive-rectangle.svg, in its 64 by 64 units: inside the red
// square, on the blue background beside it, and above the background, where it is clear.
enum class Expect { Red, Blue, Clear };
struct Sample {
    int x;
    int y;
    Expect expect;
};
constexpr Sample Samples[] = {
    {21, 27, Expect::Red}, {50, 48, Expect::Blue}, {32, 2, Expect::Clear}};

bool matches(const Argb& c, Expect expect) {
    switch (expect) {
        case Expect::Red:
            return c.alpha > 200 && c.red > 200 && c.green < 60 && c.blue < 60;
        case Expect::Blue:
            return c.alpha > 200 && c.blue > 200 && c.red < 60 && c.green < 60;
        case Expect::Clear:
            return c.alpha < 50;
    }
    return false;
}

TEST(WindowIcon, IsTheProjectsIconInEverySize) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    live_program::LiveProgram app;
    std::vector<long> property;
    ASSERT_TRUE(xdriver::waitUntil([&] {
        property = app.client.property32(app.window, "_NET_WM_ICON", XA_CARDINAL);
        return !property.empty();
    })) << "the window has no icon (_NET_WM_ICON)";
    const auto images = iconImages(property);
    ASSERT_FALSE(images.empty()) << "the window's icon holds no image";
    for (const IconImage& image : images) {
        for (const Sample& sample : Samples) {
            const int x = sample.x * image.size / 64;
            const int y = sample.y * image.size / 64;
            const Argb seen = image.at(x, y);
            EXPECT_TRUE(matches(seen, sample.expect))
                << image.size << " by " << image.size << " at (" << x << "," << y << "): ARGB ("
                << seen.alpha << "," << seen.red << "," << seen.green << "," << seen.blue << ")";
        }
    }
}

}  // namespace
