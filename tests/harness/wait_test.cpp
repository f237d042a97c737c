// A wait watches the processes it depends on: once one has ended, nothing it waits for can
// come, so the wait ends at once and says how the process ended and what it wrote, however
// long its deadline. A process that is to end is released first.
#include <gtest/gtest.h>

#include <chrono>

#include "process.h"

namespace {

using xdriver::milliseconds;

// Nothing ever comes, and only a watch can end the wait before the hour is up (ctest's
// timeout ends a test that waits that long).
constexpr auto Forever = std::chrono::hours(1);

xdriver::ProgramProcess script(const std::string& text) {
    return xdriver::ProgramProcess({"sh", {"-c", text}, std::nullopt, {}});
}

TEST(Wait, EndsAtOnceWhenAWatchedProgramEndsAndSaysHowAndWhatItWrote) {
    struct Case {
        const char* script;
        const char* ending;
    };
    const Case cases[] = {
        {"echo 'no display to go on with' >&2; exit 3", "exited with status 3"},
        {"echo 'no display to go on with' >&2; kill -SEGV $$", "was killed by SIGSEGV"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.script);
        auto program = script(each.script);
        program.watch("the program");
        try {
            xdriver::waitUntil([] { return false; }, Forever);
            FAIL() << "the wait ran out";
        } catch (const xdriver::EndedEarly& ended) {
            const std::string what = ended.what();
            EXPECT_NE(what.find(std::string("the program ") + each.ending), std::string::npos)
                << what;
            EXPECT_NE(what.find("no display to go on with"), std::string::npos) << what;
        }
    }
}

TEST(Wait, WatchesNoProgramReleasedOrPausedAndStillEndsOnWhatItWaitsFor) {
    auto program = script("exit 0");
    program.watch("the program");
    program.unwatch();
    ASSERT_TRUE(program.waitForExit(milliseconds{5000}));
    EXPECT_FALSE(xdriver::waitUntil([] { return false; }, milliseconds{50}));

    auto watched = script("exit 1");
    watched.watch("the program");
    ASSERT_TRUE(watched.waitForExit(milliseconds{5000}));
    {
        const xdriver::WatchesPaused paused;
        EXPECT_FALSE(xdriver::waitUntil([] { return false; }, milliseconds{50}));
    }
    // What it waits for comes before any watch is looked at.
    EXPECT_TRUE(xdriver::waitUntil([] { return true; }, Forever));
    EXPECT_THROW(xdriver::waitUntil([] { return false; }, Forever), xdriver::EndedEarly);
}

}  // namespace
