// The window as a person meets it: where it opens, what the command line does to it, closing
// it, running with no display, and resizing it.
#include <X11/keysym.h>
#include <sys/wait.h>

#include <regex>

#include "program_fixture.h"

namespace {

TEST(Window, CommandLineLeavesWindowAndBehaviourUnchanged) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    const std::vector<std::vector<std::string>> commandLines = {
        {},
        {"-sync", "foo", "--bar"},
        {"-geometry", "100x100+0+0"},
        {"-direct", "-gldebug", "x", "-iconicx"},
    };
    for (const auto& args : commandLines) {
        SCOPED_TRACE(testing::Message() << "with " << args.size() << " arguments"
                                        << (args.empty() ? "" : ", first " + args.front()));
        live_program::LaunchOptions options;
        options.args = args;
        live_program::LiveProgram app(options);
        expectStartUpWindow(app);
        app.typeKey(XK_g);
        app.drag(Centre.x, Centre.y, Centre.x + 45, Centre.y + 65, 3);
        EXPECT_PICTURE_OF(app);
        EXPECT_TRUE(app.program.running());
        expectSilent(app.program);
    }
}

TEST(Window, ClosingTheWindowEndsTheProcessWithStatusZero) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    for (const live_program::CloseWay way : live_program::Desktop::chosen().closeWays) {
        SCOPED_TRACE(testing::Message() << "closed by " << live_program::describe(way));
        live_program::LiveProgram app;
        app.windowManager.close(way);
        const auto status = app.program.waitForExit(app.timeout());
        ASSERT_TRUE(status) << "still running after the window was closed";
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        expectSilent(app.program);
    }
}

TEST(Window, WithoutADisplayOnlyGlutSpeaksAndTheExitStatusIsNonZero) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    SKIP_UNLESS_THE_DESKTOP_CAN(live_program::Ability::FailWithoutDisplay);
    std::vector<std::string> command = live_program::programCommand({}, {});
    const std::string executable = command.front();
    command.erase(command.begin());
    xdriver::ProgramProcess program({executable, command, std::nullopt, {}});
    const auto status = program.waitForExit(live_program::programTime(xdriver::DefaultTimeout));
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status));
    EXPECT_NE(WEXITSTATUS(*status), 0);
    EXPECT_EQ(program.standardOutput(), "");
    EXPECT_TRUE(std::regex_match(program.standardError(),
                                 std::regex(R"(freeglut \(.*\): failed to open display ''\n)")))
        << program.standardError();
}

using ResizeTest = ProgramTest;

// No reshape handler: freeglut's default fits the viewport to the new size while the
// projection keeps the start-up size, so the picture stretches, yet the pointer is still read
// in window pixels. Picking therefore follows the scene's coordinates, not what is on screen.
TEST_F(ResizeTest, PictureStretchesWhilePickingStaysInWindowPixels) {
    const auto& window = live_program::StartUpWindow;
    ASSERT_TRUE(app->windowManager.resize(2 * window.width, 2 * window.height));
    ASSERT_EQ(app->geometry.width, 2 * window.width);
    EXPECT_MODEL_PICTURE();  // the square drawn at twice its size and place

    // Inside the scene's square, near its corner: off the drawn one.
    const Corner near = StartSquare.at(0.2, 0.2);
    app->moveTo(near.x, near.y);
    app->press(Drags);
    ASSERT_SCENARIO(app->model.dragging);
    app->glide(near.x + 10, near.y + 5, 2);
    app->release(Drags);
    EXPECT_MODEL_PICTURE();

    // On the drawn square, past the scene's: it does not pick.
    const int side = StartSquare.size;
    const Corner drawn{2 * app->model.left + side * 3 / 2, 2 * app->model.top + side * 3 / 2};
    app->moveTo(drawn.x, drawn.y);
    app->press(Drags);
    ASSERT_SCENARIO(!app->model.dragging);
    app->glide(drawn.x + 100, drawn.y + 100, 2);
    app->release(Drags);
    EXPECT_MODEL_PICTURE();

    ASSERT_TRUE(app->windowManager.resize(window.width / 2, window.height / 2));
    app->typeKey(XK_b);
    EXPECT_MODEL_PICTURE();
}

}  // namespace
