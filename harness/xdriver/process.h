// Child processes of the tests' own: helpers (an X server, a window manager, a compositor) and
// the program under test with its output captured, each stopped by pid when its owner goes,
// and every process they leave reaped, so that a failing test leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wait.h"

namespace xdriver {

// Where a child's standard streams go: standard input is always /dev/null.
struct Streams {
    std::string out = "/dev/null";  // appended to, so that one file can take both streams
    std::string err = "/dev/null";
    int inherited = -1;  // a file descriptor that stays open in the child, unless -1
};

// A process of the test's own, forked and exec'd with `words` (the first looked up in PATH)
// and `environment`; throws, saying which step failed, where it cannot be started. It dies
// with the test process, so not even a crashed test leaves it behind, and it is killed and
// reaped when this goes, if it still runs. This process reaps what its children leave when
// they end (it is their subreaper): see reapOrphans.
class ChildProcess {
  public:
    ChildProcess(std::vector<std::string> words, std::vector<std::string> environment,
                 const Streams& streams = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::string& name() const { return name_; }
    // False once it has ended; it is reaped then.
    bool running();
    // Its wait status once it has ended within `timeout`.
    std::optional<int> waitForExit(milliseconds timeout = DefaultTimeout);
    // The CPU time it used in all its life, in clock ticks, once it has ended.
    std::optional<long> cpuTicksAtExit() const { return cpuTicksAtExit_; }
    // How it ended, in words, once it has: "exited with status 3", "was killed by SIGSEGV
    // (Segmentation fault)".
    std::optional<std::string> howItEnded();
    // Sends SIGKILL, as a crash ends it, and reaps it.
    void kill();
    // Asks it to end (SIGTERM) so that it can tidy up, and kills it if it lingers.
    void stop(milliseconds grace);

    // From now on every wait watches it (see Watch): once it has ended, a wait fails at once,
    // saying `who` it is, how it ended and what `more` adds (its output, where its log is).
    // Until unwatch(), kill() or stop(): it may end then.
    void watch(const std::string& who, std::function<std::string()> more = {});
    void unwatch() { watch_.reset(); }

  private:
    std::string name_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::optional<long> cpuTicksAtExit_;
    std::unique_ptr<Watch> watch_;
};

// Reaps every child of this process that has ended and that no ChildProcess owns: what a
// program's own children leave when the program is killed first (the processes a system's
// root runs the program through). They come to this process, their subreaper, to be reaped.
void reapOrphans();

// A helper of the tests (a window manager, a compositor) with its output in `logPath`. It is
// asked to end when this goes, so it can tidy its sockets, and killed if it lingers.
class HelperProcess {
  public:
    HelperProcess(std::vector<std::string> words, std::vector<std::string> environment,
                  const std::string& logPath);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool running() { return process_.running(); }
    pid_t pid() const { return process_.pid(); }
    ChildProcess& process() { return process_; }
    // Watched (see ChildProcess::watch), with the path of its log (`log`, where it writes
    // one of its own).
    void watch(const std::string& who, const std::string& log = {});

  private:
    std::string logPath_;
    ChildProcess process_;
};

// A program started with `args` after its own name on `display`, drawing with Mesa's software
// rasteriser. Its stdout and stderr go to files of their own, read back with
// standardOutput() and standardError(). Its environment carries a tag of its own, which
// every process it starts inherits, so that what it leaves behind can be found; when this
// goes, it and all it left are killed and reaped, but for the platform's own processes.
class ProgramProcess {
  public:
    struct Options {
        std::string executable;
        std::vector<std::string> args;
        std::optional<std::string> display;  // nullopt: DISPLAY is removed from the environment
        // How the command lines of the platform's own processes begin, which the program
        // starts and which outlive it by design; empty where there are none.
        std::string platformProcesses;
    };

    explicit ProgramProcess(const Options& options);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return process_.pid(); }
    bool running() { return process_.running(); }
    std::optional<int> waitForExit(milliseconds timeout = DefaultTimeout) {
        return process_.waitForExit(timeout);
    }
    std::optional<long> cpuTicksAtExit() const { return process_.cpuTicksAtExit(); }
    std::optional<std::string> howItEnded() { return process_.howItEnded(); }
    // Watched (see ChildProcess::watch) as `who`, with what it wrote to its standard error.
    void watch(const std::string& who);
    void unwatch() { process_.unwatch(); }
    std::string standardOutput() const;
    std::string standardError() const;
    // The processes that carry its tag, but for the platform's own: itself while it runs, and
    // any it started that live on.
    std::vector<pid_t> processesLeft() const;

  private:
    std::string tag_;
    std::string platformProcesses_;
    std::string outPath_;
    std::string errPath_;
    ChildProcess process_;
};

}  // namespace xdriver
