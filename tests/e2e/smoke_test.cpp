// The built program on a real X server: the window it opens and the first frame it shows.
// The package test runs this against the unpacked binary (RECT_PROGRAM). And a program that
// ends before its window appears fails the start at once, with how it ended and what it said.
#include <chrono>

#include "program_fixture.h"

namespace {

TEST(Smoke, OpensItsWindowAndShowsTheRedSquareOnBlue) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    // Throws, failing the test, unless the window appears and its first frame is right.
    live_program::LiveProgram app;
    expectStartUpWindow(app);
    EXPECT_PICTURE_OF(app);
    EXPECT_TRUE(app.program.running());
    expectSilent(app.program);
}

TEST(Smoke, AProgramThatEndsBeforeItsWindowFailsTheStartAtOnceSayingHow) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    live_program::LaunchOptions options;
    // Run in place of the program, where the program runs (in a system's root there).
    options.launcher = {"sh", "-c", "echo 'no window today' >&2; exit 3"};
    // Only the wait's watch on the program can end the start before the test's own timeout.
    options.startTimeout = std::chrono::hours(1);
    try {
        live_program::LiveProgram app(options);
        FAIL() << "it started";
    } catch (const xdriver::EndedEarly& ended) {
        const std::string what = ended.what();
        EXPECT_NE(what.find("exited with status 3"), std::string::npos) << what;
        EXPECT_NE(what.find("no window today"), std::string::npos) << what;
    }
}

}  // namespace
