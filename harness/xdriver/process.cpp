#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "environment.h"
#include "files.h"
#include "proc_files.h"
#include "signal_names.h"
#include "system_error.h"

namespace xdriver {

namespace {

// The pointers lead into the strings of `words`, which must outlive the result and stay unchanged.
// The extra last element stays null, as exec needs to find the end of the list.
std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(),
                   [](std::string& word) { return word.data(); });
    return argv;
}

// The children a ChildProcess owns and reaps itself.
std::set<pid_t>& owned() {
    static std::set<pid_t> pids;
    return pids;
}

// The steps of starting a child, as a failed one is reported.
enum class Step : int { KeepOpen, OpenInput, OpenOutput, OpenError, Redirect, Exec };

std::string describe(Step step, const std::vector<std::string>& words, const Streams& streams) {
    switch (step) {
        case Step::KeepOpen:
            return "keep file descriptor " + std::to_string(streams.inherited) + " open";
        case Step::OpenInput:
            return "open /dev/null";
        case Step::OpenOutput:
            return "open " + streams.out;
        case Step::OpenError:
            return "open " + streams.err;
        case Step::Redirect:
            return "redirect its standard streams";
        case Step::Exec:
            return "run " + words.front();
    }
    return "?";
}

// Forks and execs; returns the child's pid once it runs the command, or throws.
pid_t spawn(std::vector<std::string> words, std::vector<std::string> environment,
            const Streams& streams) {
    // This process reaps what its descendants leave, wherever their parents went.
    static const bool subreaper = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    static_cast<void>(subreaper);
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    const auto argv = argvOf(words);
    const auto envp = argvOf(environment);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        throw systemError("pipe2");
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        throw systemError("fork");
    }
    if (pid == 0) {
        // A failed step writes itself and errno down the pipe, which exec closes otherwise.
        const auto fail = [&](Step step) {
            const int facts[2] = {static_cast<int>(step), errno};
            static_cast<void>(write(report[1], facts, sizeof facts));
            _exit(127);
        };
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        if (streams.inherited >= 0 && fcntl(streams.inherited, F_SETFD, 0) != 0) {
            fail(Step::KeepOpen);
        }
        const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            fail(Step::OpenInput);
        }
        const int out = open(streams.out.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (out < 0) {
            fail(Step::OpenOutput);
        }
        const int err = open(streams.err.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (err < 0) {
            fail(Step::OpenError);
        }
        if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
            dup2(err, STDERR_FILENO) < 0) {
            fail(Step::Redirect);
        }
        execvpe(argv.front(), argv.data(), envp.data());
        fail(Step::Exec);
    }
    close(report[1]);
    int facts[2] = {0, 0};
    ssize_t got = 0;
    do {
        got = read(report[0], facts, sizeof facts);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got > 0) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        throw std::runtime_error("cannot " + describe(static_cast<Step>(facts[0]), words, streams) +
                                 ": " + std::strerror(facts[1]));
    }
    return pid;
}

// This test process's id and a count: unique among the programs of every test that runs.
std::string nextProgramTag() {
    static int started = 0;
    return std::to_string(getpid()) + "-" + std::to_string(++started);
}

constexpr const char* TagVariable = "XDRIVER_PROGRAM_TAG=";

std::string describeWaitStatus(int status) {
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "was killed by " + signalName(signal) + " (" + strsignal(signal) + ")";
    }
    return "ended with wait status " + std::to_string(status);
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> words, std::vector<std::string> environment,
                           const Streams& streams)
    : name_(words.at(0)), pid_(spawn(std::move(words), std::move(environment), streams)) {
    owned().insert(pid_);
}

ChildProcess::~ChildProcess() {
    kill();
}

bool ChildProcess::running() {
    if (status_) {
        return false;
    }
    int waitStatus = 0;
    rusage usage{};
    if (wait4(pid_, &waitStatus, WNOHANG, &usage) == pid_) {
        status_ = waitStatus;
        owned().erase(pid_);
        const auto microseconds = [](const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; };
        cpuTicksAtExit_ = (microseconds(usage.ru_utime) + microseconds(usage.ru_stime)) *
                          sysconf(_SC_CLK_TCK) / 1000000L;
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::waitForExit(milliseconds timeout) {
    waitUntil([this] { return !running(); }, timeout, Pace{milliseconds{5}});
    return status_;
}

std::optional<std::string> ChildProcess::howItEnded() {
    if (running()) {
        return std::nullopt;
    }
    return describeWaitStatus(*status_);
}

void ChildProcess::watch(const std::string& who, std::function<std::string()> more) {
    watch_ = std::make_unique<Watch>(
        [this, who, more = std::move(more)]() -> std::optional<std::string> {
            const auto ended = howItEnded();
            if (!ended) {
                return std::nullopt;
            }
            return who + " " + *ended + " (pid " + std::to_string(pid_) + ")" +
                   (more ? "; " + more() : std::string());
        });
}

void ChildProcess::kill() {
    unwatch();
    if (!running()) {
        return;
    }
    ::kill(pid_, SIGKILL);
    const WatchesPaused paused;
    // SIGKILL cannot be held off: the wait is only for the kernel to finish it.
    if (!waitUntil([this] { return !running(); }, std::chrono::hours(1), Pace{milliseconds{1}})) {
        std::cerr << name_ << " (pid " << pid_ << ") still runs an hour after SIGKILL\n";
    }
}

void ChildProcess::stop(milliseconds grace) {
    unwatch();
    if (!running()) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const WatchesPaused paused;
    if (!waitUntil([this] { return !running(); }, grace, Pace{milliseconds{5}})) {
        kill();
    }
}

void reapOrphans() {
    for (const pid_t pid : zombieChildren()) {
        if (owned().count(pid) == 0) {
            waitpid(pid, nullptr, WNOHANG);
        }
    }
}

HelperProcess::HelperProcess(std::vector<std::string> words, std::vector<std::string> environment,
                             const std::string& logPath)
    : logPath_(logPath),
      process_(std::move(words), std::move(environment), Streams{logPath, logPath}) {}

void HelperProcess::watch(const std::string& who, const std::string& log) {
    process_.watch(who, [log = log.empty() ? logPath_ : log] { return "its log: " + log; });
}

HelperProcess::~HelperProcess() {
    process_.stop(milliseconds{2000});
}

ProgramProcess::ProgramProcess(const Options& options)
    : tag_(nextProgramTag()),
      platformProcesses_(options.platformProcesses),
      outPath_(makeTempFile("rect-stdout")),
      errPath_(makeTempFile("rect-stderr")),
      process_(
          [&] {
              std::vector<std::string> words{options.executable};
              words.insert(words.end(), options.args.begin(), options.args.end());
              return words;
          }(),
          // Mesa's software rasteriser: the same pixels on every machine, GPU or not.
          environmentWith({"DISPLAY=" + options.display.value_or(""), "LIBGL_ALWAYS_SOFTWARE=1",
                           TagVariable + tag_}),
          Streams{outPath_, errPath_}) {}

ProgramProcess::~ProgramProcess() {
    // Its family is known only while its members live: a process on its way out may no longer
    // show its environment.
    std::set<pid_t> family;
    const auto lookAgain = [&] {
        auto left = processesLeft();
        family.insert(left.begin(), left.end());
        return left;
    };
    lookAgain();
    process_.kill();
    // What it started dies with it or is killed now; what dies comes to this process to be
    // reaped (a root's namespaces put two processes between it and the program), unless
    // another parent of the family's reaps it.
    const WatchesPaused paused;
    const bool gone = waitUntil(
        [&] {
            // Only those that still carry the tag: a pid of the family's that has gone may have
            // been given to another process since.
            for (const pid_t pid : lookAgain()) {
                ::kill(pid, SIGKILL);
            }
            reapOrphans();
            const auto ours = zombieChildren();
            return std::none_of(family.begin(), family.end(), [&](pid_t pid) {
                return isLiving(pid) || std::find(ours.begin(), ours.end(), pid) != ours.end();
            });
        },
        milliseconds{2000}, Pace{milliseconds{5}});
    // A destructor's wait: it says what it waited for, and goes on.
    if (!gone) {
        std::cerr << "the processes of " << process_.name() << " (pid " << process_.pid()
                  << ") were not all gone and reaped " << stretched(milliseconds{2000}).count()
                  << " ms after they were killed\n";
    }
    unlink(outPath_.c_str());
    unlink(errPath_.c_str());
}

void ProgramProcess::watch(const std::string& who) {
    process_.watch(who, [this] { return "its standard error: " + standardError(); });
}

std::string ProgramProcess::standardOutput() const {
    return readFile(outPath_);
}

std::string ProgramProcess::standardError() const {
    return readFile(errPath_);
}

std::vector<pid_t> ProgramProcess::processesLeft() const {
    std::vector<pid_t> left = processesCarrying(TagVariable + tag_);
    if (!platformProcesses_.empty()) {
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [&](pid_t pid) {
                                      return commandLine(pid).rfind(platformProcesses_, 0) == 0;
                                  }),
                   left.end());
    }
    return left;
}

}  // namespace xdriver
