// The mouse at the real window: dragging, presses that pick nothing, other buttons, the wheel,
// the window's edges, and the diamond that can no longer be picked.
#include <X11/keysym.h>

#include <iterator>

#include "program_fixture.h"

namespace {

using MouseTest = ProgramTest;

TEST_F(MouseTest, DragInSmallStepsKeepsTheGrabbedPointUnderThePointer) {
    const Corner grabbed = StartSquare.at(0.24, 0.62);
    app->moveTo(grabbed.x, grabbed.y);
    app->press(Drags);
    const int grabX = app->pointerX() - app->model.left;
    const int grabY = app->pointerY() - app->model.top;
    // A wandering path: right and down, then back up and left past the start.
    const Corner path[] = {windowAt(0.18, 0.28), windowAt(0.24, 0.32), windowAt(0.35, 0.43),
                           windowAt(0.58, 0.67), windowAt(0.82, 0.87), windowAt(0.75, 0.47),
                           windowAt(0.38, 0.13), windowAt(0.1, 0.2),   windowAt(0.05, 0.07)};
    for (const Corner& to : path) {
        for (int step = 0; step < 4; ++step) {
            app->glide(to.x, to.y, 1 + step % 2);
            ASSERT_SCENARIO(app->model.left + grabX == app->pointerX());
            ASSERT_SCENARIO(app->model.top + grabY == app->pointerY());
            EXPECT_MODEL_PICTURE();
        }
    }
    app->release(Drags);
    const Corner middle = windowAt(0.5, 0.5);
    app->glide(middle.x, middle.y, 5);
    ASSERT_SCENARIO(app->model.left == std::end(path)[-1].x - grabX);
    EXPECT_MODEL_PICTURE();
}

TEST_F(MouseTest, PressesOnTheEdgeOrOutsideThenMotionMoveNothing) {
    const Corner pressPoints[] = {StartSquare.at(0, 0.5), StartSquare.at(0.5, 1),
                                  StartSquare.at(1, 1), windowAt(0.5, 0.67), windowAt(0.03, 0.97)};
    for (const Corner& at : pressPoints) {
        SCOPED_TRACE(testing::Message() << "press at (" << at.x << ", " << at.y << ")");
        app->moveTo(at.x, at.y);
        app->press(Drags);
        app->glide(at.x + 40, at.y - 30, 4);
        ASSERT_SCENARIO(!app->model.dragging);
        EXPECT_MODEL_PICTURE();
        app->release(Drags);
    }
}

TEST_F(MouseTest, MotionWithTheOtherButtonsAndTheWheelMovesNothing) {
    // The button that does nothing held from inside the shape; the one that tilts held from
    // outside, passing over it.
    app->moveTo(Centre.x, Centre.y);
    app->press(DoesNothing);
    app->glide(Centre.x + 85, Centre.y + 45, 6);
    app->release(DoesNothing);
    const Corner outside = StartSquare.at(2, 2);
    app->moveTo(outside.x, outside.y);
    app->press(Tilts);
    app->glide(Centre.x, Centre.y, 6);
    const Corner corner = windowAt(0.05, 0.07);
    app->glide(corner.x, corner.y, 3);
    app->release(Tilts);
    EXPECT_MODEL_PICTURE();

    app->moveTo(Centre.x, Centre.y);
    for (int turn = 0; turn < 3; ++turn) {
        app->click(Button4);
        app->click(Button5);
    }
    EXPECT_MODEL_PICTURE();

    // Nor does the wheel end a drag under way.
    app->press(Drags);
    app->click(Button4);
    app->glide(Centre.x + 45, Centre.y + 15, 3);
    ASSERT_SCENARIO(app->model.dragging);
    EXPECT_MODEL_PICTURE();
    app->release(Drags);
}

TEST_F(MouseTest, ShapeDraggedPastTheEdgesIsClippedAndComesBack) {
    const Corner grab{StartSquare.size / 5, StartSquare.size / 5};
    app->moveTo(StartSquare.left + grab.x, StartSquare.top + grab.y);
    app->press(Drags);
    // The square's corner past the left and top edges (negative bounds), past the right and
    // bottom, wholly off the window there (where the screen goes on), then home again.
    const int side = StartSquare.size;
    const auto& window = scene_model::StartUpWindow;
    const Corner corners[] = {{-side * 3 / 5, -side * 4 / 5},
                              {window.width - side / 2, window.height - side / 2},
                              {window.width + 5, window.height + 5},
                              {StartSquare.left, StartSquare.top}};
    for (const Corner& to : corners) {
        SCOPED_TRACE(testing::Message()
                     << "the square's corner at (" << to.x << ", " << to.y << ")");
        app->glide(to.x + grab.x, to.y + grab.y, 3);
        EXPECT_MODEL_PICTURE();
    }
    ASSERT_SCENARIO(app->model.left == StartSquare.left && app->model.top == StartSquare.top);
    app->release(Drags);
}

TEST_F(MouseTest, TiltPressInsideTiltsAndOutsideDoesNot) {
    app->moveTo(StartSquare.right() + 20, Centre.y);
    app->click(Tilts);
    ASSERT_SCENARIO(!app->model.diamond);
    EXPECT_MODEL_PICTURE();
    // Just inside the top-right corner.
    app->moveTo(StartSquare.right() - 1, StartSquare.top + 1);
    app->click(Tilts);
    ASSERT_SCENARIO(app->model.diamond);
    EXPECT_MODEL_PICTURE();
}

TEST_F(MouseTest, DiamondMadeDuringADragFollowsUntilReleaseThenCannotBePicked) {
    app->moveTo(Centre.x, Centre.y);
    app->press(Drags);
    app->glide(Centre.x + 15, Centre.y + 15, 3);
    app->press(Tilts);
    ASSERT_SCENARIO(app->model.diamond);
    app->glide(Centre.x + 75, Centre.y + 45, 4);
    app->release(Tilts);
    app->glide(Centre.x + 105, Centre.y + 65, 4);
    EXPECT_MODEL_PICTURE();
    app->release(Drags);
    const scene_model::Square bounds = app->model.bounds();
    ASSERT_SCENARIO(bounds.left == StartSquare.left + 105 && bounds.top == StartSquare.top + 65);

    // The centre of the diamond, and a point of its bounds outside it: neither picks it.
    for (const Corner& at : {bounds.at(0.5, 0.5), bounds.at(0.1, 0.1)}) {
        app->moveTo(at.x, at.y);
        app->press(Drags);
        app->glide(at.x - 60, at.y + 50, 3);
        app->click(Tilts);
        app->release(Drags);
        EXPECT_MODEL_PICTURE();
    }
    ASSERT_SCENARIO(app->model.left == bounds.left);

    app->typeKey(XK_g);
    EXPECT_MODEL_PICTURE();
    app->typeKey(XK_b);
    EXPECT_MODEL_PICTURE();
}

}  // namespace
