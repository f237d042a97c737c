// One frame's exact GL calls, in both modes and at negative bounds, and that drawing leaves
// the scene untouched.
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

struct FrameCase {
    const char* name;
    SceneState state;
    Calls expected;
};

// Squares list their corners from the top left by way of the top right. Diamonds list the
// midpoints of the sides of the bounds: top, right, bottom, left. Moved by (330, 230), the bounds
// are (380,280)-(430,330) with their centre at (405, 305), hence a top point of (405, 280) and a
// right point of (430, 305).
const FrameCase FrameCases[] = {
    {"initial red square",
     SceneState{},
     {"glClear(GL_COLOR_BUFFER_BIT)", "glColor3f(1, 0, 0)", "glBegin(GL_POLYGON)",
      "glVertex2i(50, 50)", "glVertex2i(100, 50)", "glVertex2i(100, 100)", "glVertex2i(50, 100)",
      "glEnd()", "glFlush()"}},
    {"diamond in the initial bounds",
     diamond(SceneState{}),
     {"glClear(GL_COLOR_BUFFER_BIT)", "glColor3f(1, 0, 0)", "glBegin(GL_POLYGON)",
      "glVertex2i(75, 50)", "glVertex2i(100, 75)", "glVertex2i(75, 100)", "glVertex2i(50, 75)",
      "glEnd()", "glFlush()"}},
    {"half-blue square dragged past the top-left corner",
     halfBlue(movedBy(SceneState{}, -80.0F, -60.0F)),
     {"glClear(GL_COLOR_BUFFER_BIT)", "glColor3f(0, 0, 0.5)", "glBegin(GL_POLYGON)",
      "glVertex2i(-30, -10)", "glVertex2i(20, -10)", "glVertex2i(20, 40)", "glVertex2i(-30, 40)",
      "glEnd()", "glFlush()"}},
    {"diamond wholly off the window's top-left",
     diamond(movedBy(SceneState{}, -200.0F, -150.0F)),
     {"glClear(GL_COLOR_BUFFER_BIT)", "glColor3f(1, 0, 0)", "glBegin(GL_POLYGON)",
      "glVertex2i(-125, -100)", "glVertex2i(-100, -75)", "glVertex2i(-125, -50)",
      "glVertex2i(-150, -75)", "glEnd()", "glFlush()"}},
    {"diamond beyond the bottom-right",
     diamond(movedBy(SceneState{}, 330.0F, 230.0F)),
     {"glClear(GL_COLOR_BUFFER_BIT)", "glColor3f(1, 0, 0)", "glBegin(GL_POLYGON)",
      "glVertex2i(405, 280)", "glVertex2i(430, 305)", "glVertex2i(405, 330)",
      "glVertex2i(380, 305)", "glEnd()", "glFlush()"}},
};

using DrawSceneTest = SceneTest;

TEST_F(DrawSceneTest, IssuesExactlyOnePolygonPerFrameAndChangesNothing) {
    for (const FrameCase& c : FrameCases) {
        SCOPED_TRACE(c.name);
        // Set directly and not through the handlers, so a fault in the input code cannot affect
        // these cases.
        sceneState = c.state;
        // Each case needs an empty record, or the calls of the case before would be counted in
        // this frame.
        gl_recorder::clear();
        drawScene();
        EXPECT_EQ(gl_recorder::calls(), c.expected);
        // Compares with the table's own copy, which drawScene has no access to.
        EXPECT_EQ(sceneState, c.state);
    }
}

}  // namespace
