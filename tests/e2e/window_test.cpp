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
        app.drag(75, 75, 120, 140, 3);
        EXPECT_EQ(app.waitForModelPicture(), "");
        EXPECT_TRUE(app.program.running());
        expectSilent(app.program);
    }
}

TEST(Window, ClosingTheWindowEndsTheProcessWithStatusZero) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    for (const live_program::CloseWay way : live_program::Desktop::chosen().closeWays) {
        SCOPED_TRACE(testing::Message() << "closed by " << live_program::describe(way));
        live_program::LiveProgram app;
        app.close(way);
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
// projection keeps 400 by 300, so the picture stretches, yet the pointer is still read in
// window pixels. Picking therefore follows the scene's coordinates, not what is on screen.
TEST_F(ResizeTest, PictureStretchesWhilePickingStaysInWindowPixels) {
    ASSERT_TRUE(app->resize(800, 600));
    ASSERT_EQ(app->geometry.width, 800);
    EXPECT_MODEL_PICTURE();  // the square drawn at (100,100)-(200,200)

    // (75, 75) is inside the scene's square but off the drawn one: it picks.
    app->moveTo(75, 75);
    app->press(Button1);
    ASSERT_SCENARIO(app->model.dragging);
    app->glide(85, 80, 2);
    app->release(Button1);
    EXPECT_MODEL_PICTURE();  // bounds (60,55)-(110,105), drawn at (120,110)-(220,210)

    // (150, 150) is on the drawn square but outside the scene's: it does not.
    app->moveTo(150, 150);
    app->press(Button1);
    ASSERT_SCENARIO(!app->model.dragging);
    app->glide(250, 250, 2);
    app->release(Button1);
    EXPECT_MODEL_PICTURE();

    ASSERT_TRUE(app->resize(200, 150));
    app->typeKey(XK_b);
    EXPECT_MODEL_PICTURE();
}

}  // namespace
