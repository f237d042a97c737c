// Picking, dragging and tilting through the two mouse handlers, with a check after every call
// that it asked for exactly one redisplay. The buttons are the model's: the program must drag
// and tilt with the buttons the tests' model drags and tilts with.
#include "scene_fixture.h"

namespace {

using MouseTest = SceneTest;
using scene_model::DragButton;
using scene_model::IdleButton;
using scene_model::TiltButton;

// Builds the state expected during a drag; the last pointer position is part of it because the
// tests compare whole states.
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

// What each of the three buttons does, pressed inside a fresh square: the program's and the
// model's are written apart, so a change made in one alone fails here, naming both.
TEST_F(MouseTest, EachButtonDoesWhatTheModelsDoes) {
    const auto what = [](scene_model::GlutButton button, bool drags, bool tilts) {
        return std::string(scene_model::buttonName(button)) + (drags   ? " drags; "
                                                               : tilts ? " tilts; "
                                                                       : " does nothing; ");
    };
    std::string program;
    std::string model;
    for (const auto button :
         {scene_model::LeftButton, scene_model::MiddleButton, scene_model::RightButton}) {
        sceneState = SceneState{};
        press(button, Centre.x, Centre.y);
        program += what(button, sceneState.dragging, sceneState.shapeMode == ShapeMode::Diamond);
        scene_model::SceneModel pressed;
        pressed.button(button, true, Centre.x, Centre.y);
        model += what(button, pressed.dragging, pressed.diamond);
    }
    EXPECT_EQ(program, model) << "the buttons: the program's (src/input/mouse.cpp) against the "
                                 "model's DragButton and TiltButton "
                                 "(harness/scene_model/scene_model.h)";
}

TEST_F(MouseTest, DragMovesTheBoundsByThePointersTravel) {
    press(DragButton, Centre.x, Centre.y);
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

    release(DragButton, Centre.x - 30, Centre.y + 20);
    EXPECT_FALSE(sceneState.dragging);
    const SceneState afterRelease = sceneState;
    drag(Outside.x, Outside.y);
    EXPECT_EQ(sceneState, afterRelease);
}

TEST_F(MouseTest, DragPressStartsADragOnlyStrictlyInside) {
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
        press(DragButton, c.x, c.y);
        drag(c.x + 10, c.y + 20);
        const SceneState expected =
            c.starts ? draggingFrom(movedBy(SceneState{}, 10.0F, 20.0F), c.x + 10, c.y + 20)
                     : SceneState{};
        EXPECT_EQ(sceneState, expected);
    }
}

TEST_F(MouseTest, DragReleaseEndsTheDragWhereverThePointerIs) {
    const Corner releasePoints[] = {{Centre.x + 10, Centre.y + 20}, Outside, {-40, -30}, {L, T}};
    for (const Corner& at : releasePoints) {
        SCOPED_TRACE(testing::Message() << "release at (" << at.x << ", " << at.y << ")");
        sceneState = SceneState{};
        press(DragButton, Centre.x, Centre.y);
        drag(Centre.x + 10, Centre.y + 20);
        release(DragButton, at.x, at.y);
        EXPECT_EQ(sceneState.dragging, false);
        // The release itself moves nothing, even away from the last motion.
        EXPECT_EQ(sceneState.left, float(L + 10));
        EXPECT_EQ(sceneState.top, float(T + 20));
    }
}

TEST_F(MouseTest, DraggingPastTheWindowEdgesIsNotClamped) {
    // Grabbed 10 pixels in from the top-left corner.
    press(DragButton, L + 10, T + 10);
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

TEST_F(MouseTest, TiltPressTiltsOnlyAPickableShapeUnderThePointer) {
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
        press(TiltButton, c.x, c.y);
        SceneState expected = c.start;
        if (c.tilts) {
            expected.shapeMode = ShapeMode::Diamond;
        }
        EXPECT_EQ(sceneState, expected);
        release(TiltButton, c.x, c.y);
        EXPECT_EQ(sceneState, expected);
    }
}

TEST_F(MouseTest, DiamondMadeMidDragFollowsUntilReleaseThenNeverMovesAgain) {
    const int x = Centre.x;
    const int y = Centre.y;
    press(DragButton, x, y);
    drag(x + 10, y + 10);
    press(TiltButton, x + 10, y + 10);
    EXPECT_EQ(sceneState.shapeMode, ShapeMode::Diamond);
    EXPECT_TRUE(sceneState.dragging);
    drag(x + 20, y + 30);
    release(TiltButton, x + 20, y + 30);
    drag(x + 25, y + 35);
    SceneState expected = draggingFrom(movedBy(SceneState{}, 25.0F, 35.0F), x + 25, y + 35);
    expected.shapeMode = ShapeMode::Diamond;
    EXPECT_EQ(sceneState, expected);

    release(DragButton, x + 25, y + 35);
    expected.dragging = false;
    EXPECT_EQ(sceneState, expected);

    // The pointer is at the bounds' centre: squarely inside, and still out of reach.
    press(DragButton, x + 25, y + 35);
    drag(x + 75, y + 75);
    press(TiltButton, x + 75, y + 75);
    release(DragButton, x + 75, y + 75);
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
        {IdleButton, GLUT_DOWN},
        {IdleButton, GLUT_UP},
        {TiltButton, GLUT_UP},
        {3, GLUT_DOWN},  // wheel up, as freeglut reports it without a wheel callback
        {3, GLUT_UP},
        {4, GLUT_DOWN},  // wheel down
        {4, GLUT_UP},
        {7, GLUT_DOWN},
        {-1, GLUT_DOWN},
        {DragButton, 2},
        {TiltButton, -1},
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

TEST_F(MouseTest, MotionWithoutADragMovesNothing) {
    // Motion with only the button that tilts or the one that does nothing held reaches the
    // same handler.
    press(IdleButton, Centre.x, Centre.y);
    drag(Centre.x + 15, Centre.y + 15);
    release(IdleButton, Centre.x + 15, Centre.y + 15);
    press(TiltButton, Outside.x, Outside.y);
    drag(Centre.x, Centre.y);
    release(TiltButton, Centre.x, Centre.y);
    // A press of the dragging button outside, then motion over the square.
    press(DragButton, L - Side / 2, T - Side / 2);
    drag(Centre.x, Centre.y);
    EXPECT_EQ(sceneState, SceneState{});
}

}  // namespace
