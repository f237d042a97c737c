// The built program on a real X server: the window it opens and the first frame it shows.
// The package test runs this against the unpacked binary (RECT_PROGRAM).
#include "program_fixture.h"

namespace {

TEST(Smoke, OpensItsWindowAndShowsTheRedSquareOnBlue) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    // Throws, failing the test, unless the window appears and its first frame is right.
    live_program::LiveProgram app;
    expectStartUpWindow(app);
    EXPECT_EQ(app.waitForModelPicture(), "");
    EXPECT_TRUE(app.program.running());
    expectSilent(app.program);
}

}  // namespace
