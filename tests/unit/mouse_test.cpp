// Picking, dragging and tilting through the two mouse handlers, with a check after every call
// that it asked for exactly one redisplay.
#include "scene_fixture.h"

namespace {

using MouseTest = SceneTest;

// Builds the state expected during a drag; the last pointer position is part of it because the
// tests compare whole states.
SceneState draggingFrom(SceneState s, int x, int y) {
    s.dragging = true;
    s.lastMouseX = x;
    s.lastMouseY = y;
    return s;
}

TEST_F(MouseTest, LeftDragMovesTheBoundsByThePointersTravel) {
    press(GLUT_LEFT_BUTTON, 75, 75);
    EXPECT_EQ(sceneState, draggingFrom(SceneState{}, 75, 75));
    drag(85, 95);
    EXPECT_EQ(sceneState, draggingFrom(movedBy(SceneState{}, 10.0F, 20.0F), 85, 95));

    // Many small steps, back and forth: the grabbed point stays under the pointer.
    for (int step = 1; step <= 40; ++step) {
        // The y offset cycles through 0, 1 and -1. The last step, 40, lands on (45, 95), which is
        // (-30, 20) from the press at (75, 75), so left ends at 50 - 30 = 20 and top at 50 + 20 =
        // 70.
        drag(85 - step, 95 + (step % 3) - 1);
    }
    EXPECT_EQ(sceneState.left, 20.0F);
    EXPECT_EQ(sceneState.top, 70.0F);
    EXPECT_EQ(sceneState.right - sceneState.left, 50.0F);
    EXPECT_EQ(sceneState.bottom - sceneState.top, 50.0F);

    release(GLUT_LEFT_BUTTON, 45, 95);
    EXPECT_FALSE(sceneState.dragging);
    const SceneState afterRelease = sceneState;
    // With the button up, motion must not even update the last pointer position, as the whole
    // state is compared.
    drag(300, 200);
    EXPECT_EQ(sceneState, afterRelease);
}

TEST_F(MouseTest, LeftPressStartsADragOnlyStrictlyInside) {
    struct PressCase {
        int x;
        int y;
        bool starts;
    };
    const PressCase cases[] = {
        {75, 75, true},   {51, 99, true},  {50, 75, false},   {100, 75, false}, {75, 50, false},
        {75, 100, false}, {50, 50, false}, {100, 100, false}, {200, 40, false}, {-1, -1, false},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "press at (" << c.x << ", " << c.y << ")");
        sceneState = SceneState{};
        press(GLUT_LEFT_BUTTON, c.x, c.y);
        // The motion after the press shows whether a drag really began: a refused press must leave
        // the initial state, last pointer position included.
        drag(c.x + 10, c.y + 20);
        const SceneState expected =
            c.starts ? draggingFrom(movedBy(SceneState{}, 10.0F, 20.0F), c.x + 10, c.y + 20)
                     : SceneState{};
        EXPECT_EQ(sceneState, expected);
    }
}

TEST_F(MouseTest, LeftReleaseEndsTheDragWhereverThePointerIs) {
    // The first point is where the last motion ended; the others lie away from it, two of them
    // outside the moved square.
    const int releasePoints[][2] = {{85, 95}, {300, 250}, {-40, -30}, {50, 50}};
    for (const auto& at : releasePoints) {
        SCOPED_TRACE(testing::Message() << "release at (" << at[0] << ", " << at[1] << ")");
        sceneState = SceneState{};
        press(GLUT_LEFT_BUTTON, 75, 75);
        drag(85, 95);
        release(GLUT_LEFT_BUTTON, at[0], at[1]);
        EXPECT_EQ(sceneState.dragging, false);
        // The release itself moves nothing, even away from the last motion.
        EXPECT_EQ(sceneState.left, 60.0F);
        EXPECT_EQ(sceneState.top, 70.0F);
    }
}

TEST_F(MouseTest, DraggingPastTheWindowEdgesIsNotClamped) {
    press(GLUT_LEFT_BUTTON, 60, 60);
    // The pointer travels (-260, -32828) from the press, so left becomes 50 - 260 = -210 and top
    // 50 - 32828 = -32778.
    drag(-200, -32768);
    EXPECT_EQ(sceneState.left, -210.0F);
    EXPECT_EQ(sceneState.top, -32778.0F);
    // The travel is measured from the previous motion: 32767 + 200 = 32967 added to -210 gives
    // 32757.
    drag(32767, 1000);
    EXPECT_EQ(sceneState.left, 32757.0F);
    EXPECT_EQ(sceneState.right, 32807.0F);
    EXPECT_EQ(sceneState.top, 990.0F);
    // Back at the press point, the bounds must be exactly the initial ones; clamping or rounding
    // on the way would have left an offset.
    drag(60, 60);
    EXPECT_EQ(sceneState, draggingFrom(SceneState{}, 60, 60));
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
    // The edge case shows that tilting uses the same strict test as picking, and the last one that
    // a second right press does not turn the diamond back.
    const RightCase cases[] = {
        {"inside", SceneState{}, 75, 75, true},
        {"on the left edge", SceneState{}, 50, 75, false},
        {"outside", SceneState{}, 200, 200, false},
        {"inside, already a diamond", alreadyDiamond, 75, 75, false},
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
        // The release must not undo the tilt.
        release(GLUT_RIGHT_BUTTON, c.x, c.y);
        EXPECT_EQ(sceneState, expected);
    }
}

TEST_F(MouseTest, DiamondMadeMidDragFollowsUntilReleaseThenNeverMovesAgain) {
    press(GLUT_LEFT_BUTTON, 75, 75);
    drag(85, 85);
    // The drag has moved the bounds to (60,60)-(110,110), so this press is inside and tilts the
    // shape without ending the left button's drag.
    press(GLUT_RIGHT_BUTTON, 85, 85);
    EXPECT_EQ(sceneState.shapeMode, ShapeMode::Diamond);
    EXPECT_TRUE(sceneState.dragging);
    drag(95, 105);
    release(GLUT_RIGHT_BUTTON, 95, 105);
    // The right release just before must not have ended the drag, so this motion still counts. The
    // whole travel from (75, 75) to (100, 110) is the (25, 35) expected below.
    drag(100, 110);
    SceneState expected = draggingFrom(movedBy(SceneState{}, 25.0F, 35.0F), 100, 110);
    expected.shapeMode = ShapeMode::Diamond;
    EXPECT_EQ(sceneState, expected);

    release(GLUT_LEFT_BUTTON, 100, 110);
    // Only the flag changes; the last pointer position stays at (100, 110).
    expected.dragging = false;
    EXPECT_EQ(sceneState, expected);

    // The bounds' centre is (100, 110): squarely inside, and still out of reach.
    press(GLUT_LEFT_BUTTON, 100, 110);
    // No drag may begin from the refused press, so neither this motion nor the presses and
    // releases around it may alter a single field.
    drag(150, 150);
    press(GLUT_RIGHT_BUTTON, 150, 150);
    release(GLUT_LEFT_BUTTON, 150, 150);
    EXPECT_EQ(sceneState, expected);

    // A diamond that can no longer be picked still takes colours.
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
    const SceneState starts[] = {SceneState{}, draggingFrom(SceneState{}, 75, 75)};
    for (const SceneState& start : starts) {
        for (const OtherCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "button " << c.button << " state " << c.state
                                            << (start.dragging ? " during a drag" : ""));
            sceneState = start;
            // The point is inside the square, so a case that changes nothing does so because of
            // its button or state and not because the pointer missed.
            button(c.button, c.state, 75, 75);
            EXPECT_EQ(sceneState, start);
        }
    }
}

TEST_F(MouseTest, MotionWithoutALeftDragMovesNothing) {
    // Motion with only the right or the middle button held reaches the same handler.
    press(GLUT_MIDDLE_BUTTON, 75, 75);
    drag(90, 90);
    release(GLUT_MIDDLE_BUTTON, 90, 90);
    // Pressed outside the square on purpose: inside, it would tilt the shape and the final
    // comparison would fail.
    press(GLUT_RIGHT_BUTTON, 200, 200);
    drag(75, 75);
    release(GLUT_RIGHT_BUTTON, 75, 75);
    press(GLUT_LEFT_BUTTON, 10, 10);
    // Moving into the square with the left button already down must not pick it up; only the press
    // decides.
    drag(75, 75);
    EXPECT_EQ(sceneState, SceneState{});
}

}  // namespace
