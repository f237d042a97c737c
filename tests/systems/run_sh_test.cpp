// ./run.sh as a person runs it on a system of its own (RECT_SYSTEM; RECT_PROGRAM names run.sh
// in the root's source tree): with nothing built, it installs what it needs, builds the
// program and opens its window, which must be where it belongs and show the first frame, on
// this machine's display.
#include <chrono>

#include "program_fixture.h"

namespace {

TEST(RunSh, InstallsBuildsAndOpensTheWindowWithItsFirstFrame) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    live_program::LaunchOptions options;
    // Debian's packages installed and the program built first: minutes, not seconds.
    options.startTimeout = std::chrono::minutes(25);
    live_program::LiveProgram app(options);
    expectStartUpWindow(app);
    EXPECT_PICTURE_OF(app);
    EXPECT_TRUE(app.program.running());
}

}  // namespace
