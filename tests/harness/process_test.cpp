// The child processes of a test: a step of starting one that fails is reported as that step,
// and what a program leaves when it is killed (its own children, on their way out or not) is
// killed and reaped by the test, as a system's root leaves two processes between the test
// and the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "environment.h"
#include "files.h"
#include "proc_files.h"
#include "process.h"

namespace {

TEST(Spawn, AFailedStepSaysWhichItWasAndWhy) {
    struct Case {
        std::vector<std::string> words;
        xdriver::Streams streams;
        const char* message;
    };
    const Case cases[] = {
        {{"no-such-command-here"}, {}, "cannot run no-such-command-here: No such file"},
        {{"true"}, {"/no/such/folder/out", "/dev/null", -1}, "cannot open /no/such/folder/out"},
        {{"true"}, {"/dev/null", "/no/such/folder/err", -1}, "cannot open /no/such/folder/err"},
        {{"true"}, {"/dev/null", "/dev/null", 9999}, "cannot keep file descriptor 9999 open"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.message);
        try {
            xdriver::ChildProcess child(each.words, xdriver::environmentWith({}), each.streams);
            FAIL() << "started";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind(each.message, 0), 0U) << error.what();
        }
    }
    EXPECT_TRUE(xdriver::zombieChildren().empty());
}

bool userNamespacesWork() {
    xdriver::ProgramProcess probe({"unshare", {"--user", "--map-root-user", "true"}, {}, {}});
    const auto status = probe.waitForExit(xdriver::milliseconds{5000});
    return status && *status == 0;
}

// Starts `script` in bash, waits until `members` processes of its family run, then lets the
// ProgramProcess go: none of the family may be left in /proc, running or a zombie, for any
// parent here or elsewhere to reap.
void expectNothingLeftOf(const std::string& script, std::size_t members) {
    std::vector<pid_t> family;
    {
        xdriver::ProgramProcess program({"bash", {"-c", script}, std::nullopt, {}});
        ASSERT_TRUE(xdriver::waitUntil([&] {
            family = program.processesLeft();
            return family.size() >= members;
        })) << "the family did not start";
    }
    for (const pid_t pid : family) {
        EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)))
            << xdriver::describeProcesses({pid});
    }
    EXPECT_EQ(xdriver::zombieChildren(), std::vector<pid_t>{});
}

TEST(ProgramProcess, LeavesNoProcessOfItsFamilyAliveOrUnreaped) {
    struct Case {
        const char* what;
        const char* script;
    };
    const Case cases[] = {
        {"a child that dies with it", "setpriv --pdeathsig KILL -- sleep 600 & wait"},
        {"a child that outlives it", "sleep 600 & wait"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        expectNothingLeftOf(each.script, 2);
    }
}

// As a system's root runs the program: the first process of a PID namespace, under an
// unshare that dies with the shell.
TEST(ProgramProcess, LeavesNothingOfAPidNamespaceItStarted) {
    if (!userNamespacesWork()) {
        GTEST_SKIP() << "this machine makes no user namespace (the systems' roots need one too)";
    }
    expectNothingLeftOf(
        "setpriv --pdeathsig KILL -- unshare --user --map-root-user --pid "
        "--fork --kill-child sleep 600 & wait",
        3);
}

}  // namespace
