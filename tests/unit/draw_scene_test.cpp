// One frame's exact GL calls, in both modes and at negative bounds, and that drawing leaves
// the scene untouched. The outline expected is the model's, for the bounds and mode of each
// case.
#include <algorithm>
#include <iterator>
#include <vector>

#include "scene/draw_scene.h"
#include "scene_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// Takes and returns a copy, so calls can be nested with movedBy inside the table below.
SceneState diamond(SceneState s) {
    s.shapeMode = ShapeMode::Diamond;
    return s;
}

SceneState halfBlue(SceneState s) {
    s.red = 0.0F;
    s.green = 0.0F;
    // A half is exact in binary, so the recorded call reads 0.5 with no rounding digits.
    s.blue = 0.5F;
    return s;
}

// The whole frame for the scene `s`: its colour, and the model's outline for its bounds and
// mode.
Calls frameOf(const SceneState& s, const char* colour) {
    scene_model::SceneModel model;
    model.left = static_cast<int>(s.left);
    model.top = static_cast<int>(s.top);
    model.diamond = s.shapeMode == ShapeMode::Diamond;
    Calls calls{"glClear(GL_COLOR_BUFFER_BIT)", colour, "glBegin(GL_POLYGON)"};
    const auto corners = model.corners();
    std::transform(
        corners.begin(), corners.end(), std::back_inserter(calls), [](const Corner& corner) {
            return "glVertex2i(" + std::to_string(corner.x) + ", " + std::to_string(corner.y) + ")";
        });
    calls.insert(calls.end(), {"glEnd()", "glFlush()"});
    return calls;
}

struct FrameCase {
    const char* name;
    SceneState state;
    const char* colour;
};

// The initial scene moved by whole pixels.
SceneState moved(int dx, int dy) {
    return movedBy(SceneState{}, static_cast<float>(dx), static_cast<float>(dy));
}

constexpr int L = StartSquare.left;
constexpr int T = StartSquare.top;
constexpr int Side = StartSquare.size;
constexpr int Width = scene_model::StartUpWindow.width;
constexpr int Height = scene_model::StartUpWindow.height;

const FrameCase FrameCases[] = {
    {"initial red square", SceneState{}, "glColor3f(1, 0, 0)"},
    {"diamond in the initial bounds", diamond(SceneState{}), "glColor3f(1, 0, 0)"},
    {"half-blue square dragged past the top-left corner",
     halfBlue(moved(-L - Side * 3 / 5, -T - Side / 5)), "glColor3f(0, 0, 0.5)"},
    {"diamond wholly off the window's top-left", diamond(moved(-L - 3 * Side, -T - 2 * Side)),
     "glColor3f(1, 0, 0)"},
    {"diamond beyond the bottom-right",
     diamond(moved(Width - Side * 2 / 5 - L, Height - Side * 2 / 5 - T)), "glColor3f(1, 0, 0)"},
};

using DrawSceneTest = SceneTest;

TEST_F(DrawSceneTest, IssuesExactlyOnePolygonPerFrameAndChangesNothing) {
    for (const FrameCase& c : FrameCases) {
        SCOPED_TRACE(c.name);
        sceneState = c.state;
        gl_recorder::clear();
        drawScene();
        EXPECT_EQ(gl_recorder::calls(), frameOf(c.state, c.colour));
        EXPECT_EQ(sceneState, c.state);
    }
}

}  // namespace
