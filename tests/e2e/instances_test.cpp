// The program started and closed again and again on one desktop, and two of it at once: each
// run ends cleanly and leaves nothing of itself in the X server (no client, window or other
// resource, as X-Resource reports them, which is what xrestop reads) or among the processes;
// and two instances each answer only their own input.
#include <X11/keysym.h>
#include <sys/wait.h>

#include <algorithm>

#include "program_fixture.h"
#include "x_resources.h"

namespace {

constexpr int Cycles = 20;

// The server's clients and resources as they stand, to compare after a run.
struct ServerLoad {
    std::size_t clients = 0;
    long resources = 0;

    bool operator==(const ServerLoad& other) const {
        return clients == other.clients && resources == other.resources;
    }
};

ServerLoad loadOf(xdriver::XClient& server) {
    return {xdriver::clientPids(server).size(), xdriver::resourceTotal(server)};
}

void closeAndExpectCleanEnd(live_program::LiveProgram& app) {
    app.windowManager.close(app.desktop->traits().closeWays.front());
    const auto status = app.program.waitForExit(app.timeout());
    ASSERT_TRUE(status) << "still running after the window was closed";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "wait status " << *status;
    expectSilent(app.program);
}

TEST(Instances, StartedAndClosedTwentyTimesLeaveNothingBehind) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    live_program::LaunchOptions options;
    options.desktop = live_program::Desktop::start();
    xdriver::XClient server(options.desktop->programDisplay());
    // After the first run: a desktop may start helpers of its own for the first window (wine
    // its desktop process), which stay; every later run must leave the server as it found it.
    ServerLoad settled;
    for (int cycle = 1; cycle <= Cycles; ++cycle) {
        SCOPED_TRACE(testing::Message() << "run " << cycle);
        long pid = 0;
        std::vector<pid_t> left;
        {
            live_program::LiveProgram app(options);
            pid = app.program.pid();
            closeAndExpectCleanEnd(app);
            left = app.processesLeft();
        }
        // Where the server knows its clients' process ids (not over TCP), the program's own
        // is gone from among them.
        EXPECT_TRUE(xdriver::waitUntil([&] {
            const auto pids = xdriver::clientPids(server);
            return std::find(pids.begin(), pids.end(), pid) == pids.end();
        })) << "the server still has a client of process "
            << pid;
        EXPECT_EQ(left.size(), 0U) << "a process of the program is left";
        if (cycle == 1) {
            EXPECT_TRUE(xdriver::waitUntil([&] {
                const ServerLoad now = loadOf(server);
                const bool steady = now == settled;
                settled = now;
                return steady;
            })) << "the server's clients and resources kept changing after the first run";
        } else {
            ServerLoad now;
            EXPECT_TRUE(xdriver::waitUntil([&] { return (now = loadOf(server)) == settled; }))
                << "the server holds " << now.clients << " clients and " << now.resources
                << " resources, not the " << settled.clients << " and " << settled.resources
                << " it held after the first run";
        }
    }
}

TEST(Instances, TwoAtOnceEachAnswerTheirOwnInputAndOutliveEachOther) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    live_program::LaunchOptions options;
    options.desktop = live_program::Desktop::start();
    live_program::LiveProgram first(options);
    options.otherWindows = {first.window};
    live_program::LiveProgram second(options);
    // The second opens right over the first; a person moves it aside to see both.
    second.windowManager.moveBy(live_program::StartUpWindow.width + live_program::SideBySideGap, 0);
    EXPECT_PICTURE_OF(first);

    second.windowManager.activate();
    second.typeKey(XK_g);
    second.drag(Centre.x, Centre.y, Centre.x + 75, Centre.y + 55, 4);
    ASSERT_PICTURE_OF(second);
    EXPECT_PICTURE_OF(first) << "the first followed the second's input";

    first.windowManager.activate();
    first.typeKey(XK_b);
    const Corner inFirst = StartSquare.at(0.2, 0.2);
    first.moveTo(inFirst.x, inFirst.y);
    first.click(Tilts);
    ASSERT_PICTURE_OF(first);
    EXPECT_PICTURE_OF(second) << "the second followed the first's input";

    closeAndExpectCleanEnd(first);
    EXPECT_TRUE(second.program.running());
    EXPECT_PICTURE_OF(second);
    second.windowManager.activate();
    second.typeKey(XK_r);
    EXPECT_PICTURE_OF(second);
    expectSilent(second.program);
}

}  // namespace
