// The real program under valgrind's memcheck on its own X server, through a short session:
// keys, a drag, the diamond, then the window closed. Any invalid read or write or use of an
// uninitialised value that the committed suppressions do not explain fails the test.
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "files.h"
#include "program_fixture.h"

namespace {

TEST(Memcheck, ShortSessionHasNoMemoryErrors) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    if (!xdriver::isInstalled("valgrind")) {
        GTEST_SKIP() << "valgrind is not installed (./test.sh installs it where Debian builds it: "
                        "harness/architectures.ini)";
    }
    const std::string log = ::testing::TempDir() + "memcheck-" + std::to_string(getpid()) + ".log";
    live_program::LaunchOptions options;
    options.launcher = {"valgrind",
                        "--tool=memcheck",
                        "--error-exitcode=99",
                        "--leak-check=no",
                        std::string("--suppressions=") + MEMCHECK_SUPPRESSIONS,
                        "--log-file=" + log};
    // Memcheck slows everything down many times over: twelve times the usual deadline.
    options.timeout = xdriver::milliseconds(60000);
    live_program::LiveProgram app(options);

    app.typeKey(XK_g);
    app.typeKey(XK_x);
    app.moveTo(Centre.x, Centre.y);
    app.press(Drags);
    app.glide(-20, Centre.y - 35, 4);
    app.click(Tilts);
    app.glide(Centre.x + 75, Centre.y + 45, 4);
    app.release(Drags);
    app.click(Button4);
    app.typeKey(XK_b);
    EXPECT_PICTURE_OF(app);

    app.windowManager.close(live_program::CloseWay::DeleteMessage);
    const auto status = app.program.waitForExit(app.timeout());
    ASSERT_TRUE(status) << "still running after the window was closed";
    const std::string report = xdriver::readFile(log);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << report;
    EXPECT_NE(report.find("ERROR SUMMARY: 0 errors"), std::string::npos) << report;
    expectSilent(app.program);
    std::remove(log.c_str());
}

}  // namespace
