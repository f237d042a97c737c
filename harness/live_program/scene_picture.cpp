#include "scene_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "program_under_test.h"

namespace live_program {

namespace {

// The projection spans the window's size at start-up, whatever its size now.
constexpr double SceneWidth = StartUpWindow.width;
constexpr double SceneHeight = StartUpWindow.height;
using xdriver::Image;
using xdriver::Rgb;

constexpr Rgb Background{0, 0, 255};

struct Point {
    double x;
    double y;
};

std::array<Point, 4> outline(const SceneModel& model, double scaleX, double scaleY) {
    const auto corners = model.corners();
    std::array<Point, 4> scaled{};
    std::transform(corners.begin(), corners.end(), scaled.begin(),
                   [&](const scene_model::Corner& c) {
                       return Point{c.x * scaleX, c.y * scaleY};
                   });
    return scaled;
}

enum class Where { Inside, Outside, Edge };

// Signed distance from each side of the convex outline (positive inside): a pixel centre
// within one pixel of any side may take either colour.
Where classify(const std::array<Point, 4>& corners, double x, double y) {
    double nearest = 1e9;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % corners.size()];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        // Corners run clockwise on a y-down screen, so the inside is to the right of each side.
        const double distance = (dx * (y - a.y) - dy * (x - a.x)) / std::hypot(dx, dy);
        nearest = std::min(nearest, distance);
    }
    if (nearest >= 1.0) {
        return Where::Inside;
    }
    return nearest <= -1.0 ? Where::Outside : Where::Edge;
}

std::uint8_t toByte(float component) {
    return static_cast<std::uint8_t>(std::lround(component * 255.0F));
}

// One step either way covers how the rasteriser rounds a half-intensity component.
bool near(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

std::string describe(const Rgb& c) {
    std::ostringstream text;
    text << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
    return text.str();
}

// Each pixel of `image` judged against the model: `judge(x, y, where, seen, ok)`, where `ok`
// says whether `seen` may stand there.
template <typename Judge>
void judgePixels(const Image& image, const SceneModel& model, const Rgb& fill, Judge judge) {
    const auto corners = outline(model, image.width / SceneWidth, image.height / SceneHeight);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb& seen = image.at(x, y);
            const Where where = classify(corners, x + 0.5, y + 0.5);
            const bool ok = where == Where::Inside    ? near(seen, fill)
                            : where == Where::Outside ? near(seen, Background)
                                                      : near(seen, fill) || near(seen, Background);
            judge(x, y, where, seen, ok);
        }
    }
}

Rgb fillOf(const SceneModel& model) {
    return {toByte(model.colour.red), toByte(model.colour.green), toByte(model.colour.blue)};
}

}  // namespace

std::string differences(const Image& image, const SceneModel& model) {
    const Rgb fill = fillOf(model);
    std::ostringstream report;
    int wrong = 0;
    judgePixels(image, model, fill, [&](int x, int y, Where where, const Rgb& seen, bool ok) {
        if (!ok && ++wrong <= 5) {
            report << " (" << x << "," << y << ") is " << describe(seen) << ", expected "
                   << (where == Where::Inside ? describe(fill) : describe(Background)) << ";";
        }
    });
    if (wrong == 0) {
        return {};
    }
    std::ostringstream summary;
    summary << wrong << " pixels differ from the " << (model.diamond ? "diamond" : "square")
            << " at (" << model.left << "," << model.top << ") in " << describe(fill) << ":"
            << report.str();
    return summary.str();
}

PictureEvidence pictureEvidence(const Image& image, const SceneModel& model) {
    const Rgb fill = fillOf(model);
    const auto blank = [&] {
        Image made;
        made.width = image.width;
        made.height = image.height;
        made.pixels.resize(image.pixels.size());
        return made;
    };
    PictureEvidence evidence{blank(), blank()};
    const auto half = [](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a + b) / 2);
    };
    judgePixels(image, model, fill, [&](int x, int y, Where where, const Rgb& seen, bool ok) {
        const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                        static_cast<std::size_t>(x);
        evidence.expected.pixels[at] =
            where == Where::Inside    ? fill
            : where == Where::Outside ? Background
                                      : Rgb{half(fill.r, Background.r), half(fill.g, Background.g),
                                            half(fill.b, Background.b)};
        evidence.difference.pixels[at] =
            ok ? Rgb{static_cast<std::uint8_t>(seen.r / 4), static_cast<std::uint8_t>(seen.g / 4),
                     static_cast<std::uint8_t>(seen.b / 4)}
               : Rgb{255, 0, 255};
    });
    return evidence;
}

}  // namespace live_program
