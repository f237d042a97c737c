// Picking, dragging and tilting through the two mouse handlers, with a check after every call
// that it asked for exactly one redisplay.
#include "scene_fixture.h"

namespace {

using MouseTest = SceneTest;

SceneState draggingFrom(SceneState s, int x, int y) {
    s.dragging = true;
    s.lastMouseX = x;
    s.lastMouseY = y;
    return s;
}

constexpr int L = StartSquare.left;
constexpr int T = StartSquare.top;
constexpr int Side = StartSquare.size;
// Right of and below the initial square, clear of it.
constexpr Corner Outside{StartSquare.right() + Side, StartSquare.bottom() + Side};

TEST_F(MouseTest, LeftDragMovesTheBoundsByThePointersTravel) {
    press(GLUT_LEFT_BUTTON, Centre.x, Centre.y);
    EXPECT_EQ(sceneState, draggingFrom(SceneState{}, Centre.x, Centre.y));
    drag(Centre.x + 10, Centre.y + 20);
    EXPECT_EQ(sceneState,
              draggingFrom(movedBy(SceneState{}, 10.0F, 20.0F), Centre.x + 10, Centre.y + 20));

    // Many small steps, back and forth: the grabbed point stays under the pointer.
    for (int step = 1; step <= 40; ++step) {
        drag(Centre.x + 10 - step, Centre.y + 20 + (step % 3) - 1);
    }
    EXPECT_EQ(sceneState.left, float(L - 30));
    EXPECT_EQ(sceneState.top, float(T + 20));
    EXPECT_EQ(sceneState.right - sceneState.left, float(Side));
    EXPECT_EQ(sceneState.bottom - sceneState.top, float(Side));

    release(GLUT_LEFT_BUTTON, Centre.x - 30, Centre.y + 20);
    EXPECT_FALSE(sceneState.dragging);
    const SceneState afterRelease = sceneState;
    drag(Outside.x, Outside.y);
    EXPECT_EQ(sceneState, afterRelease);
}

TEST_F(MouseTest, LeftPressStartsADragOnlyStrictlyInside) {
    struct PressCase {
        int x;
        int y;
        bool starts;
    };
    constexpr int R = StartSquare.right();
    constexpr int B = StartSquare.bottom();
    const PressCase cases[] = {
        {Centre.x, Centre.y, true},
        {L + 1, B - 1, true},
        {L, Centre.y, false},
        {R, Centre.y, false},
        {Centre.x, T, false},
        {Centre.x, B, false},
        {L, T, false},
        {R, B, false},
        {R + 2 * Side, T - 10, false},
        {-1, -1, false},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "press at (" << c.x << ", " << c.y << ")");
        sceneState = SceneState{};
        press(GLUT_LEFT_BUTTON, c.x, c.y);
        drag(c.x + 10, c.y + 20);
        const SceneState expected =
            c.starts ? draggingFrom(movedBy(SceneState{}, 10.0F, 20.0F), c.x + 10, c.y + 20)
                     : SceneState{};
        EXPECT_EQ(sceneState, expected);
    }
}

TEST_F(MouseTest, LeftReleaseEndsTheDragWhereverThePointerIs) {
    const Corner releasePoints[] = {{Centre.x + 10, Centre.y + 20}, Outside, {-40, -30}, {L, T}};
    for (const Corner& at : releasePoints) {
        SCOPED_TRACE(testing::Message() << "release at (" << at.x << ", " << at.y << ")");
        sceneState = SceneState{};
        press(GLUT_LEFT_BUTTON, Centre.x, Centre.y);
        drag(Centre.x + 10, Centre.y + 20);
        release(GLUT_LEFT_BUTTON, at.x, at.y);
        EXPECT_EQ(sceneState.dragging, false);
        // The release itself moves nothing, even away from the last motion.
        EXPECT_EQ(sceneState.left, float(L + 10));
        EXPECT_EQ(sceneState.top, float(T + 20));
    }
}

TEST_F(MouseTest, DraggingPastTheWindowEdgesIsNotClamped) {
    // Grabbed 10 pixels in from the top-left corner.
    press(GLUT_LEFT_BUTTON, L + 10, T + 10);
    drag(-200, -32768);
    EXPECT_EQ(sceneState.left, -210.0F);
    EXPECT_EQ(sceneState.top, -32778.0F);
    drag(32767, 1000);
    EXPECT_EQ(sceneState.left, 32757.0F);
    EXPECT_EQ(sceneState.right, float(32757 + Side));
    EXPECT_EQ(sceneState.top, 990.0F);
    drag(L + 10, T + 10);
    EXPECT_EQ(sceneState, draggingFrom(SceneState{}, L + 10, T + 10));
}

TEST_F(MouseTest, RightPressTiltsOnlyAPickableShapeUnderThePointer) {
    struct RightCase {
        const char* name;
        SceneState start;
        int x;
        int y;
        bool tilts;
    };
    SceneState alreadyDiamond;
    alreadyDiamond.shapeMode = ShapeMode::Diamond;
    const RightCase cases[] = {
        {"inside", SceneState{}, Centre.x, Centre.y, true},
        {"on the left edge", SceneState{}, L, Centre.y, false},
        {"outside", SceneState{}, Outside.x, Outside.y, false},
        {"inside, already a diamond", alreadyDiamond, Centre.x, Centre.y, false},
    };
    for (const RightCase& c : cases) {
        SCOPED_TRACE(c.name);
        sceneState = c.start;
        press(GLUT_RIGHT_BUTTON, c.x, c.y);
        SceneState expected = c.start;
        if (c.tilts) {
            expected.shapeMode = ShapeMode::Diamond;
        }
        EXPECT_EQ(sceneState, expected);
        release(GLUT_RIGHT_BUTTON, c.x, c.y);
        EXPECT_EQ(sceneState, expected);
    }
}

TEST_F(MouseTest, DiamondMadeMidDragFollowsUntilReleaseThenNeverMovesAgain) {
    const int x = Centre.x;
    const int y = Centre.y;
    press(GLUT_LEFT_BUTTON, x, y);
    drag(x + 10, y + 10);
    press(GLUT_RIGHT_BUTTON, x + 10, y + 10);
    EXPECT_EQ(sceneState.shapeMode, ShapeMode::Diamond);
    EXPECT_TRUE(sceneState.dragging);
    drag(x + 20, y + 30);
    release(GLUT_RIGHT_BUTTON, x + 20, y + 30);
    drag(x + 25, y + 35);
    SceneState expected = draggingFrom(movedBy(SceneState{}, 25.0F, 35.0F), x + 25, y + 35);
    expected.shapeMode = ShapeMode::Diamond;
    EXPECT_EQ(sceneState, expected);

    release(GLUT_LEFT_BUTTON, x + 25, y + 35);
    expected.dragging = false;
    EXPECT_EQ(sceneState, expected);

    // The pointer is at the bounds' centre: squarely inside, and still out of reach.
    press(GLUT_LEFT_BUTTON, x + 25, y + 35);
    drag(x + 75, y + 75);
    press(GLUT_RIGHT_BUTTON, x + 75, y + 75);
    release(GLUT_LEFT_BUTTON, x + 75, y + 75);
    EXPECT_EQ(sceneState, expected);

    key('g');
    EXPECT_EQ(sceneState.green, 1.0F);
}

TEST_F(MouseTest, OtherButtonsAndStatesChangeNothing) {
    struct OtherCase {
        int button;
        int state;
    };
    const OtherCase cases[] = {
        {GLUT_MIDDLE_BUTTON, GLUT_DOWN},
        {GLUT_MIDDLE_BUTTON, GLUT_UP},
        {GLUT_RIGHT_BUTTON, GLUT_UP},
        {3, GLUT_DOWN},  // wheel up, as freeglut reports it without a wheel callback
        {3, GLUT_UP},
        {4, GLUT_DOWN},  // wheel down
        {4, GLUT_UP},
        {7, GLUT_DOWN},
        {-1, GLUT_DOWN},
        {GLUT_LEFT_BUTTON, 2},
        {GLUT_RIGHT_BUTTON, -1},
    };
    // Both from rest and in the middle of a drag, which these must neither start nor end.
    const SceneState starts[] = {SceneState{}, draggingFrom(SceneState{}, Centre.x, Centre.y)};
    for (const SceneState& start : starts) {
        for (const OtherCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "button " << c.button << " state " << c.state
                                            << (start.dragging ? " during a drag" : ""));
            sceneState = start;
            button(c.button, c.state, Centre.x, Centre.y);
            EXPECT_EQ(sceneState, start);
        }
    }
}

TEST_F(MouseTest, MotionWithoutALeftDragMovesNothing) {
    // Motion with only the right or the middle button held reaches the same handler.
    press(GLUT_MIDDLE_BUTTON, Centre.x, Centre.y);
    drag(Centre.x + 15, Centre.y + 15);
    release(GLUT_MIDDLE_BUTTON, Centre.x + 15, Centre.y + 15);
    press(GLUT_RIGHT_BUTTON, Outside.x, Outside.y);
    drag(Centre.x, Centre.y);
    release(GLUT_RIGHT_BUTTON, Centre.x, Centre.y);
    // A left press outside, then motion over the square.
    press(GLUT_LEFT_BUTTON, L - Side / 2, T - Side / 2);
    drag(Centre.x, Centre.y);
    EXPECT_EQ(sceneState, SceneState{});
}

}  // namespace
