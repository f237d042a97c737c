// Child processes and temporary files of the tests' own: helpers (an X server, a window
// manager, a compositor) and the program under test with its output captured, each stopped by
// pid when its owner goes, so that a failing test leaves nothing behind. Also the one way to
// wait for a condition: waitUntil.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace xdriver {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The deadlines of the harness are given for a quiet machine. Every wait stretches them by one
// run-wide factor: RECT_TIME_FACTOR (1 when unset), for a slow machine or a loaded one, such
// as ./test.sh's lanes running side by side. A wait ends as soon as what it waits for happens,
// so only a failing test waits longer for it.
inline constexpr milliseconds DefaultTimeout{5000};
// How often a wait that has no event to wait for looks again: often enough that a step barely
// waits longer than it must, seldom enough that a slow program's start-up (seconds under
// emulation) costs the X server and the test little.
inline constexpr milliseconds DefaultPollInterval{20};

// The run's factor, and a deadline stretched by it.
double timeFactor();
milliseconds stretched(milliseconds timeout);

// `what` failed, with errno's account of why.
std::runtime_error systemError(const std::string& what);

// Calls `done` every `interval` until it is true or `timeout` (stretched) has passed; returns
// its last answer.
bool waitUntil(const std::function<bool()>& done, milliseconds timeout = DefaultTimeout,
               milliseconds interval = DefaultPollInterval);

// The whole of a file, or nothing if it cannot be read.
std::string readFile(const std::string& path);

// Whether `command` names an executable, directly or through PATH.
bool isInstalled(const std::string& command);

// Sends SIGKILL to `pid` (when still running) and reaps it.
void killAndReap(pid_t pid);

// This process's environment with the variables in `changes` set ("NAME=value") or removed
// ("NAME="), as NAME=value strings.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

// A file of its own in the temporary folder, to be written by a child process.
std::string makeTempFile(const char* stem);

// A private folder (mode 0700) in the temporary folder, removed with all it holds.
class TempFolder {
  public:
    explicit TempFolder(const char* stem);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// Forks and execs `words` (the first looked up in PATH) with `environment`, standard input
// from /dev/null and standard output and error to the files named. `inherited`, unless -1,
// stays open in the child. The child dies with the test process, so not even a crashed test
// leaves a server or a program behind.
pid_t spawn(std::vector<std::string> words, std::vector<std::string> environment,
            const std::string& outPath, const std::string& errPath, int inherited = -1);

// A helper of the tests (a window manager, a compositor) with its output in `logPath`. It is
// asked to end (SIGTERM) when this goes, so it can tidy its sockets, and killed if it lingers.
class HelperProcess {
  public:
    HelperProcess(std::vector<std::string> words, std::vector<std::string> environment,
                  const std::string& logPath);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool running();
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// A program started with `args` after its own name on `display`, drawing with Mesa's software
// rasteriser. Its stdout and stderr go to files of their own, read back with
// standardOutput() and standardError(). Its environment carries a tag of its own, which
// every process it starts inherits, so that what it leaves behind can be found.
class ProgramProcess {
  public:
    struct Options {
        std::string executable;
        std::vector<std::string> args;
        std::optional<std::string> display;  // nullopt: DISPLAY is removed from the environment
    };

    explicit ProgramProcess(const Options& options);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The wait status once the process has ended within `timeout`.
    std::optional<int> waitForExit(milliseconds timeout = DefaultTimeout);
    // The CPU time it used in all its life, in clock ticks, once it has ended.
    std::optional<long> cpuTicksAtExit() const { return cpuTicksAtExit_; }
    std::string standardOutput() const;
    std::string standardError() const;
    // The processes that carry its tag: itself while it runs, and any it started that live on.
    std::vector<pid_t> processesLeft() const;

  private:
    std::string tag_;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::optional<long> cpuTicksAtExit_;
    std::string outPath_;
    std::string errPath_;
};

// A figure in kB from /proc/PID/status ("VmRSS", "VmHWM", ...), if the process is there.
std::optional<long> processStatusKiB(pid_t pid, const std::string& field);

// The user and system CPU time the process has used so far, in clock ticks, with that of its
// descendants, the living and the reaped (0 if it is gone): as its wait status will count it,
// also where the program runs under a launcher that starts it as a child.
long processCpuTicks(pid_t pid);

// The children of `parent` whose command name (as /proc/PID/stat gives it) is `name`.
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name);

// What each process is doing, for the message of a wait that ran out: its name and pid, its
// state as the kernel has it (running, sleeping, D for a wait on the disk), where in the kernel
// it waits, and the CPU time it has used; or that it is gone.
std::string describeProcesses(const std::vector<pid_t>& pids);

}  // namespace xdriver
