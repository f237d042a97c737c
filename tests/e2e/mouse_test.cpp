// The mouse at the real window: dragging, presses that pick nothing, other buttons, the wheel,
// the window's edges, and the diamond that can no longer be picked.
#include <X11/keysym.h>

#include <utility>

#include "program_fixture.h"

namespace {

using MouseTest = ProgramTest;

TEST_F(MouseTest, DragInSmallStepsKeepsTheGrabbedPointUnderThePointer) {
    app->moveTo(62, 81);
    app->press(Button1);
    const int grabX = app->pointerX() - app->model.left;
    const int grabY = app->pointerY() - app->model.top;
    // A wandering path: right and down, then back up and left past the start.
    const int path[][2] = {{70, 83},   {95, 96},  {140, 130}, {230, 200}, {330, 260},
                           {300, 140}, {150, 40}, {40, 60},   {20, 20}};
    for (const auto& to : path) {
        for (int step = 0; step < 4; ++step) {
            app->glide(to[0], to[1], 1 + step % 2);
            ASSERT_SCENARIO(app->model.left + grabX == app->pointerX());
            ASSERT_SCENARIO(app->model.top + grabY == app->pointerY());
            EXPECT_MODEL_PICTURE();
        }
    }
    app->release(Button1);
    app->glide(200, 150, 5);
    ASSERT_SCENARIO(app->model.left == 20 - grabX);
    EXPECT_MODEL_PICTURE();
}

TEST_F(MouseTest, PressesOnTheEdgeOrOutsideThenMotionMoveNothing) {
    const int pressPoints[][2] = {{50, 75}, {75, 100}, {100, 100}, {200, 200}, {10, 290}};
    for (const auto& at : pressPoints) {
        SCOPED_TRACE(testing::Message() << "press at (" << at[0] << ", " << at[1] << ")");
        app->moveTo(at[0], at[1]);
        app->press(Button1);
        app->glide(at[0] + 40, at[1] - 30, 4);
        ASSERT_SCENARIO(!app->model.dragging);
        EXPECT_MODEL_PICTURE();
        app->release(Button1);
    }
}

TEST_F(MouseTest, MiddleAndRightButtonMotionAndTheWheelMoveNothing) {
    // Middle held from inside the shape; right held from outside, passing over it.
    app->moveTo(75, 75);
    app->press(Button2);
    app->glide(160, 120, 6);
    app->release(Button2);
    app->moveTo(150, 150);
    app->press(Button3);
    app->glide(75, 75, 6);
    app->glide(20, 20, 3);
    app->release(Button3);
    EXPECT_MODEL_PICTURE();

    app->moveTo(75, 75);
    for (int turn = 0; turn < 3; ++turn) {
        app->click(Button4);
        app->click(Button5);
    }
    EXPECT_MODEL_PICTURE();

    // Nor does the wheel end a drag under way.
    app->press(Button1);
    app->click(Button4);
    app->glide(120, 90, 3);
    ASSERT_SCENARIO(app->model.dragging);
    EXPECT_MODEL_PICTURE();
    app->release(Button1);
}

TEST_F(MouseTest, ShapeDraggedPastTheEdgesIsClippedAndComesBack) {
    app->moveTo(60, 60);
    app->press(Button1);
    // Past the left and top edges (negative bounds), wholly off the window, past the right
    // and bottom, then home again.
    const int path[][2] = {{-20, -30}, {-45, -95}, {385, 285}, {60, 60}};
    for (const auto& to : path) {
        SCOPED_TRACE(testing::Message() << "pointer at (" << to[0] << ", " << to[1] << ")");
        app->glide(to[0], to[1], 3);
        EXPECT_MODEL_PICTURE();
    }
    ASSERT_SCENARIO(app->model.left == 50 && app->model.top == 50);
    app->release(Button1);
}

TEST_F(MouseTest, RightPressInsideTiltsAndOutsideDoesNot) {
    app->moveTo(120, 75);
    app->click(Button3);
    ASSERT_SCENARIO(!app->model.diamond);
    EXPECT_MODEL_PICTURE();
    app->moveTo(99, 51);
    app->click(Button3);
    ASSERT_SCENARIO(app->model.diamond);
    EXPECT_MODEL_PICTURE();
}

TEST_F(MouseTest, DiamondMadeDuringADragFollowsUntilReleaseThenCannotBePicked) {
    app->moveTo(75, 75);
    app->press(Button1);
    app->glide(90, 90, 3);
    app->press(Button3);
    ASSERT_SCENARIO(app->model.diamond);
    app->glide(150, 120, 4);
    app->release(Button3);
    app->glide(180, 140, 4);
    EXPECT_MODEL_PICTURE();
    app->release(Button1);
    ASSERT_SCENARIO(app->model.left == 155 && app->model.top == 115);

    // The centre of the diamond, and a point of its bounds outside it: neither picks it.
    for (const auto& at : {std::pair{180, 140}, std::pair{160, 120}}) {
        app->moveTo(at.first, at.second);
        app->press(Button1);
        app->glide(at.first - 60, at.second + 50, 3);
        app->click(Button3);
        app->release(Button1);
        EXPECT_MODEL_PICTURE();
    }
    ASSERT_SCENARIO(app->model.left == 155);

    app->typeKey(XK_g);
    EXPECT_MODEL_PICTURE();
    app->typeKey(XK_b);
    EXPECT_MODEL_PICTURE();
}

}  // namespace
