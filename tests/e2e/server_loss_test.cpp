// The X server the program is a client of goes away under it (killed, as a crash ends it),
// while the program idles and while a drag is under way. It must end with a non-zero status
// (or, where its system's table says the libraries beneath it end it so, by that signal)
// within seconds, use next to no CPU until then, leave no process behind, and say nothing of
// its own: what it prints is only the X library's or GLUT's report of the lost connection.
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include "proc_files.h"
#include "process.h"
#include "program_fixture.h"
#include "signal_names.h"

namespace {

// The X library's and GLUT's own words on a lost connection, line by line: "X connection to
// :1 broken ...", "XIO:  fatal IO error ..." with its "after N requests" line, "Xlib: ...",
// "freeglut (...): ...", and under emulation qemu-user's report of a signal that ended it.
bool onlyTheLibrariesSpeak(const std::string& output) {
    static const std::regex libraryLine(
        R"((X connection to .* broken .*|XIO: .*|\s+after \d+ requests .*|Xlib: .*|freeglut .*|qemu: uncaught target signal .*))");
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // Xlib ends its lines with a carriage return as well.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && !std::regex_match(line, libraryLine)) {
            return false;
        }
    }
    return true;
}

struct Moment {
    const char* name;
    bool dragging;
};

TEST(ServerLoss, ProgramEndsQuietlyWithNonZeroStatusWithoutSpinning) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    const Moment moments[] = {{"idle", false}, {"during a drag", true}};
    for (const Moment& moment : moments) {
        SCOPED_TRACE(testing::Message() << "server killed " << moment.name);
        live_program::LiveProgram app;
        if (moment.dragging) {
            app.moveTo(Centre.x, Centre.y);
            app.press(Drags);
            app.glide(Centre.x + 65, Centre.y + 45, 4);
            ASSERT_SCENARIO(app.model.dragging);
        }
        const long ticksBefore = xdriver::processCpuTicks(app.program.pid());
        app.killServer();

        const auto status = app.program.waitForExit(app.timeout());
        ASSERT_TRUE(status) << "still running " << xdriver::stretched(app.timeout()).count()
                            << " ms after";
        if (const int signal = live_program::displayLossSignal()) {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal)
                << "wait status " << *status << ", where the system ends it by "
                << xdriver::signalName(signal);
        } else {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0)
                << "wait status " << *status;
        }
        // A quarter of a second (on this machine): the exit handlers' work, far from a loop
        // that spins.
        const long trickle = sysconf(_SC_CLK_TCK) / 4 * live_program::cpuFactor();
        const auto ticksAtExit = app.program.cpuTicksAtExit();
        ASSERT_TRUE(ticksAtExit);
        EXPECT_LE(*ticksAtExit - ticksBefore, trickle)
            << "CPU ticks used between the loss and the end";
        EXPECT_EQ(app.processesLeft().size(), 0U) << "a process of the program is left";
        EXPECT_EQ(app.program.standardOutput(), "");
        EXPECT_TRUE(onlyTheLibrariesSpeak(app.program.standardError()))
            << app.program.standardError();
    }
}

}  // namespace
