#include "scene_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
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

enum class Where { Inside, Outside, Edge };

// The convex outline's sides as lines at unit distance: a pixel centre's signed distance from
// each (positive inside) tells where it is, and one within a pixel of any side may take either
// colour.
class Outline {
  public:
    Outline(const SceneModel& model, double scaleX, double scaleY) {
        const auto corners = model.corners();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const auto& next = corners[(i + 1) % corners.size()];
            fromX_[i] = corners[i].x * scaleX;
            fromY_[i] = corners[i].y * scaleY;
            const double dx = next.x * scaleX - fromX_[i];
            const double dy = next.y * scaleY - fromY_[i];
            const double length = std::hypot(dx, dy);
            // Corners run clockwise on a y-down screen, so the inside is to the right of each
            // side.
            dx_[i] = dx / length;
            dy_[i] = dy / length;
        }
    }

    Where classify(double x, double y) const {
        double nearest = 1e9;
        for (std::size_t i = 0; i < dx_.size(); ++i) {
            nearest = std::min(nearest, dx_[i] * (y - fromY_[i]) - dy_[i] * (x - fromX_[i]));
        }
        if (nearest >= 1.0) {
            return Where::Inside;
        }
        return nearest <= -1.0 ? Where::Outside : Where::Edge;
    }

  private:
    std::array<double, 4> dx_{};
    std::array<double, 4> dy_{};
    std::array<double, 4> fromX_{};
    std::array<double, 4> fromY_{};
};

// Rounds to the nearest step, so 0.5 gives 127.5 and then 128. The component has to lie between 0
// and 1 for the result to fit a byte.
std::uint8_t toByte(float component) {
    return static_cast<std::uint8_t>(std::lround(component * 255.0F));
}

// One step either way covers how the rasteriser rounds a half-intensity component.
bool near(const Rgb& a, const Rgb& b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

std::string describe(const Rgb& c) {
    std::ostringstream text;
    // The braces widen each component to int; a byte sent to the stream as it is would print as a
    // character.
    text << "(" << int{c.r} << "," << int{c.g} << "," << int{c.b} << ")";
    return text.str();
}

// Each pixel of `image` judged against the model: `judge(x, y, where, seen, ok)`, where `ok`
// says whether `seen` may stand there, until `judge` answers false; false then.
template <typename Judge>
bool judgePixels(const Image& image, const SceneModel& model, const Rgb& fill, Judge judge) {
    const Outline outline(model, image.width / SceneWidth, image.height / SceneHeight);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb& seen = image.at(x, y);
            const Where where = outline.classify(x + 0.5, y + 0.5);
            const bool ok = where == Where::Inside    ? near(seen, fill)
                            : where == Where::Outside ? near(seen, Background)
                                                      : near(seen, fill) || near(seen, Background);
            if (!judge(x, y, where, seen, ok)) {
                return false;
            }
        }
    }
    return true;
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
        return true;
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

bool matchesModel(const Image& image, const SceneModel& model) {
    return judgePixels(image, model, fillOf(model),
                       [](int, int, Where, const Rgb&, bool ok) { return ok; });
}

bool showsBackground(const Image& image) {
    return std::any_of(image.pixels.begin(), image.pixels.end(),
                       [](const Rgb& pixel) { return near(pixel, Background); });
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
        return true;
    });
    return evidence;
}

namespace {

// A component as a name reads it: none, half or full.
char level(std::uint8_t component) {
    if (component <= 8) {
        return '0';
    }
    if (component >= 247) {
        return 'F';
    }
    return component >= 120 && component <= 136 ? 'H' : '?';
}

std::string colourName(const Rgb& c) {
    static const std::map<std::string, const char*> names = {{"F00", "red"},
                                                             {"0F0", "green"},
                                                             {"00F", "blue"},
                                                             {"FF0", "yellow"},
                                                             {"F0F", "magenta"},
                                                             {"0FF", "cyan"},
                                                             {"FFF", "white"},
                                                             {"000", "black"},
                                                             {"00H", "half-intensity blue"},
                                                             {"H00", "half-intensity red"},
                                                             {"0H0", "half-intensity green"}};
    const auto name = names.find(std::string{level(c.r), level(c.g), level(c.b)});
    return (name != names.end() ? std::string(name->second) + " " : std::string()) + describe(c);
}

std::string place(int left, int top, int right, int bottom) {
    std::ostringstream text;
    text << "at (" << left << "," << top << ") to (" << right << "," << bottom << ")";
    return text.str();
}

const char* kindName(SeenShape::Kind kind) {
    switch (kind) {
        case SeenShape::Kind::Square:
            return "square";
        case SeenShape::Kind::Diamond:
            return "diamond";
        case SeenShape::Kind::Other:
            return "shape that is neither the square nor the diamond";
        case SeenShape::Kind::Blank:
            break;
    }
    return "no shape";
}

}  // namespace

SeenShape seenShape(const Image& image) {
    SeenShape shape;
    int minX = image.width;
    int minY = image.height;
    int maxX = -1;
    int maxY = -1;
    long count = 0;
    std::map<std::uint32_t, long> colours;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb& seen = image.at(x, y);
            if (near(seen, Background)) {
                continue;
            }
            ++count;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            ++colours[(std::uint32_t{seen.r} << 16) | (std::uint32_t{seen.g} << 8) | seen.b];
        }
    }
    if (count == 0) {
        return shape;
    }
    const auto most =
        std::max_element(colours.begin(), colours.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    shape.colour = {static_cast<std::uint8_t>(most->first >> 16),
                    static_cast<std::uint8_t>(most->first >> 8),
                    static_cast<std::uint8_t>(most->first)};
    const double scaleX = image.width / SceneWidth;
    const double scaleY = image.height / SceneHeight;
    shape.left = static_cast<int>(std::lround(minX / scaleX));
    shape.top = static_cast<int>(std::lround(minY / scaleY));
    shape.right = static_cast<int>(std::lround((maxX + 1) / scaleX));
    shape.bottom = static_cast<int>(std::lround((maxY + 1) / scaleY));
    // A filled box covers its bounds, the diamond inscribed in them half of them, with the
    // bounds' corners bare and the middles of their sides covered.
    const int width = maxX - minX + 1;
    const int height = maxY - minY + 1;
    const double covered = static_cast<double>(count) / (static_cast<double>(width) * height);
    const auto filled = [&](int x, int y) { return !near(image.at(x, y), Background); };
    const int midX = minX + width / 2;
    const int midY = minY + height / 2;
    if (covered > 0.95) {
        shape.kind = SeenShape::Kind::Square;
    } else if (covered > 0.4 && covered < 0.6 && !filled(minX, minY) && !filled(maxX, minY) &&
               !filled(maxX, maxY) && !filled(minX, maxY) && filled(midX, minY) &&
               filled(maxX, midY) && filled(midX, maxY) && filled(minX, midY) &&
               filled(midX, midY)) {
        shape.kind = SeenShape::Kind::Diamond;
    } else {
        shape.kind = SeenShape::Kind::Other;
    }
    return shape;
}

std::string shapeDifference(const Image& image, const SceneModel& model) {
    const std::string pixels = differences(image, model);
    if (pixels.empty()) {
        return {};
    }
    const SeenShape seen = seenShape(image);
    const Rgb fill = fillOf(model);
    const SeenShape::Kind kind = model.diamond ? SeenShape::Kind::Diamond : SeenShape::Kind::Square;
    const scene_model::Square at = model.bounds();
    std::ostringstream text;
    if (seen.kind == SeenShape::Kind::Blank) {
        text << "the window shows no shape";
    } else {
        text << "the window shows a " << colourName(seen.colour) << " " << kindName(seen.kind)
             << " " << place(seen.left, seen.top, seen.right, seen.bottom);
    }
    text << ", the model a " << colourName(fill) << " " << kindName(kind) << " "
         << place(at.left, at.top, at.right(), at.bottom());
    std::vector<std::string> whose;
    if (seen.kind == SeenShape::Kind::Other) {
        whose.emplace_back(
            "the outline: src/scene/draw_scene.cpp's vertices, the model's corners in "
            "harness/scene_model/scene_model.cpp");
    } else if (seen.kind != SeenShape::Kind::Blank && seen.kind != kind) {
        whose.emplace_back(
            "the shape: the buttons of src/input/mouse.cpp, the model's in "
            "harness/scene_model/scene_model.cpp");
    }
    if (seen.kind != SeenShape::Kind::Blank && !near(seen.colour, fill)) {
        whose.emplace_back(
            "the colour: the keys of src/input/keyboard.cpp, the model's ColourKeys in "
            "harness/scene_model/scene_model.h");
    }
    if (seen.kind != SeenShape::Kind::Blank &&
        (std::abs(seen.left - at.left) > 1 || std::abs(seen.top - at.top) > 1)) {
        whose.emplace_back(
            "the place: the drag of src/input/mouse.cpp or the start of "
            "src/scene/scene_state.h, the model's in harness/scene_model/");
    }
    for (std::size_t i = 0; i < whose.size(); ++i) {
        text << (i == 0 ? "; " : ", ") << whose[i];
    }
    text << "\n  " << pixels;
    return text.str();
}

}  // namespace live_program
