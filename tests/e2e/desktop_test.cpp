// What a desktop does to the window that a bare X server never does, and what it asks of it:
// another window covers it and goes away, it is iconified and restored, a click on it while
// another window has the focus, the window manager replaced under it. Also the kind of
// window start-up asks GLX for.
#include <X11/keysym.h>

#include "program_fixture.h"
#include "window_manager.h"

namespace {

using DesktopTest = ProgramTest;

const live_program::DesktopTraits& desktop() {
    return live_program::Desktop::chosen();
}

// The square moved and recoloured, so that a picture left over from the start would show.
void leaveTheSquareChanged(live_program::LiveProgram& app) {
    app.typeKey(XK_g);
    app.drag(Centre.x, Centre.y, Centre.x + 115, Centre.y + 75, 3);
}

TEST_F(DesktopTest, WindowIsSingleBufferedRgbWithNoDepthStencilOrAlphaBuffer) {
    const auto mode = xdriver::glxMode(app->client.display(), app->drawable());
    ASSERT_TRUE(mode) << "GLX knows no OpenGL mode for the window's visual";
    EXPECT_TRUE(mode->rgba);
    EXPECT_FALSE(mode->doubleBuffered);
    EXPECT_EQ(mode->depthBits, 0);
    EXPECT_EQ(mode->stencilBits, 0);
    EXPECT_EQ(mode->alphaBits, 0);
}

TEST_F(DesktopTest, CoveredThenUncoveredWindowShowsTheWholePictureAgain) {
    leaveTheSquareChanged(*app);
    EXPECT_MODEL_PICTURE();

    // Larger than the window and any frame around it, on every side.
    const xdriver::Geometry& at = app->geometry;
    const Window cover = xdriver::createWindow(
        app->client, {at.x - 40, at.y - 60, at.width + 80, at.height + 100}, "Cover");
    ASSERT_TRUE(xdriver::waitUntil([&] {
        const xdriver::Geometry over = app->client.geometry(cover);
        return app->client.isViewable(cover) && over.x <= at.x && over.y <= at.y &&
               over.x + over.width >= at.x + at.width && over.y + over.height >= at.y + at.height;
    })) << "the cover was not put over the window";
    const int before = app->damageReports();
    xdriver::destroyWindow(app->client, cover);

    // Before the picture is judged, which exposes the window itself.
    if (desktop().can(live_program::Ability::ExposeWhenUncovered)) {
        EXPECT_TRUE(app->client.waitForDamage(before, app->timeout()))
            << "uncovered, yet not redrawn";
    }
    EXPECT_MODEL_PICTURE();
}

TEST_F(DesktopTest, IconifiedAndRestoredWindowShowsThePictureAgain) {
    SKIP_UNLESS_THE_DESKTOP_CAN(live_program::Ability::Iconify);
    leaveTheSquareChanged(*app);
    EXPECT_MODEL_PICTURE();

    xdriver::requestIconify(app->client, app->window);
    ASSERT_TRUE(xdriver::waitUntil([&] { return !app->client.isViewable(app->window); }))
        << "not iconified";
    const int before = app->damageReports();
    // Restored as a taskbar does it: the window activated.
    xdriver::requestActivate(app->client, app->window);
    ASSERT_TRUE(xdriver::waitUntil([&] { return app->client.isViewable(app->window); }))
        << "not restored";
    EXPECT_TRUE(app->client.waitForDamage(before, app->timeout())) << "restored, yet not redrawn";
    EXPECT_MODEL_PICTURE();

    ASSERT_TRUE(app->windowManager.waitForFocus());
    app->typeKey(XK_b);
    EXPECT_MODEL_PICTURE();
}

TEST_F(DesktopTest, PressInTheSquareOfAnUnfocusedWindowFocusesItAndStartsTheDrag) {
    SKIP_UNLESS_THE_DESKTOP_CAN(live_program::Ability::FocusOnClick);
    // Another window beside the program's, which takes the focus as it appears. (A click on
    // it first would do as well, but openbox then sometimes keeps to itself a press that
    // follows at once on another window: a matter between it and a very fast hand.)
    const xdriver::Geometry& at = app->geometry;
    const Window other = xdriver::createWindow(
        app->client,
        {at.x + at.width + live_program::SideBySideGap, at.y, at.width / 2, at.height / 2},
        "Other");
    ASSERT_TRUE(xdriver::waitUntil([&] { return app->client.focusedWindow() == other; }))
        << "the other window did not take the focus";

    app->moveTo(Centre.x, Centre.y);
    app->press(Drags);
    ASSERT_SCENARIO(app->model.dragging);
    app->glide(Centre.x + 75, Centre.y + 45, 4);
    app->release(Drags);
    EXPECT_MODEL_PICTURE();

    EXPECT_TRUE(app->windowManager.waitForFocus()) << "the press did not focus the window";
    app->typeKey(XK_g);
    EXPECT_MODEL_PICTURE();
}

TEST_F(DesktopTest, WindowManagerReplacedKilledAndRestartedLeavesPictureAndInputWorking) {
    SKIP_UNLESS_THE_DESKTOP_CAN(live_program::Ability::ChangeWindowManager);
    const live_program::WindowManagerChange changes[] = {
        live_program::WindowManagerChange::Replaced, live_program::WindowManagerChange::Killed,
        live_program::WindowManagerChange::Restarted};
    const KeySym colours[] = {XK_g, XK_b, XK_r};
    leaveTheSquareChanged(*app);
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(testing::Message() << "window manager " << live_program::describe(changes[i]));
        app->desktop->changeWindowManager(changes[i]);
        app->windowManager.waitToSettle();
        ASSERT_MODEL_PICTURE();

        app->windowManager.activate();
        app->typeKey(colours[i]);
        const Corner centre = app->model.bounds().at(0.5, 0.5);
        app->moveTo(centre.x, centre.y);
        app->press(Drags);
        ASSERT_SCENARIO(app->model.dragging);
        app->glide(app->pointerX() + 30, app->pointerY() + 20, 3);
        app->release(Drags);
        ASSERT_MODEL_PICTURE();
    }
}

}  // namespace
