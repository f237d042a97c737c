#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace xdriver {

namespace {

std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(),
                   [](std::string& word) { return word.data(); });
    return argv;
}

// A name in the temporary folder for mkstemp or mkdtemp to complete.
std::string tempPattern(const char* stem) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + stem +
           "-XXXXXX";
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// Every process's id with the file `file` of its /proc folder.
std::vector<std::pair<pid_t, std::string>> everyProcess(const char* file) {
    std::vector<std::pair<pid_t, std::string>> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") == std::string::npos) {
            found.emplace_back(static_cast<pid_t>(std::stol(name)), readFile(entry.path() / file));
        }
    }
    return found;
}

// What /proc/PID/stat says of a process. "PID (NAME) STATE PPID ...": the name may hold spaces
// and parentheses, so the fields are counted from the ")" that closes it.
struct ProcessStat {
    std::string name;
    std::string state;
    pid_t parent = 0;
    long ownTicks = 0;     // utime and stime
    long reapedTicks = 0;  // cutime and cstime: its reaped children's
};

std::optional<ProcessStat> parseStat(const std::string& text) {
    const auto open = text.find('(');
    const auto close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    ProcessStat stat;
    stat.name = text.substr(open + 1, close - open - 1);
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int number = 3; fields >> field && number <= 17; ++number) {
        if (number == 3) {
            stat.state = field;
        } else if (number == 4) {
            stat.parent = static_cast<pid_t>(std::stol(field));
        } else if (number == 14 || number == 15) {
            stat.ownTicks += std::stol(field);
        } else if (number >= 16) {
            stat.reapedTicks += std::stol(field);
        }
    }
    return stat;
}

// This test process's id and a count: unique among the programs of every test that runs.
std::string nextProgramTag() {
    static int started = 0;
    return std::to_string(getpid()) + "-" + std::to_string(++started);
}

constexpr const char* TagVariable = "XDRIVER_PROGRAM_TAG=";

}  // namespace

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

double timeFactor() {
    static const double factor = [] {
        const char* text = std::getenv("RECT_TIME_FACTOR");
        if (text == nullptr || *text == '\0') {
            return 1.0;
        }
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (*end != '\0' || !(value >= 1.0)) {
            throw std::runtime_error(
                std::string("RECT_TIME_FACTOR is a number of 1 or more, not ") + text);
        }
        return value;
    }();
    return factor;
}

milliseconds stretched(milliseconds timeout) {
    return milliseconds{
        static_cast<milliseconds::rep>(static_cast<double>(timeout.count()) * timeFactor())};
}

bool waitUntil(const std::function<bool()>& done, milliseconds timeout, milliseconds interval) {
    const auto deadline = Clock::now() + stretched(timeout);
    while (true) {
        if (done()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return done();
        }
        std::this_thread::sleep_for(interval);
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isInstalled(const std::string& command) {
    if (command.find('/') != std::string::npos) {
        return isExecutableFile(command);
    }
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && isExecutableFile(folder.append("/").append(command))) {
            return true;
        }
    }
    return false;
}

void killAndReap(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    const auto nameOf = [](const std::string& variable) {
        return variable.substr(0, variable.find('='));
    };
    const auto changed = [&](const std::string& variable) {
        return std::any_of(changes.begin(), changes.end(), [&](const std::string& change) {
            return nameOf(change) == nameOf(variable);
        });
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!changed(*entry)) {
            result.emplace_back(*entry);
        }
    }
    std::copy_if(changes.begin(), changes.end(), std::back_inserter(result),
                 [](const std::string& change) { return change.back() != '='; });
    return result;
}

std::string makeTempFile(const char* stem) {
    std::string path = tempPattern(stem);
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        throw systemError("mkstemp");
    }
    close(fd);
    return path;
}

// mkdtemp makes the folder 0700, as a runtime folder must be.
TempFolder::TempFolder(const char* stem) : path_(tempPattern(stem)) {
    if (mkdtemp(path_.data()) == nullptr) {
        throw systemError("mkdtemp");
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

pid_t spawn(std::vector<std::string> words, std::vector<std::string> environment,
            const std::string& outPath, const std::string& errPath, int inherited) {
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    const auto argv = argvOf(words);
    const auto envp = argvOf(environment);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        throw systemError("fork");
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        if (inherited >= 0) {
            fcntl(inherited, F_SETFD, 0);
        }
        const int in = open("/dev/null", O_RDONLY);
        // Appending, so that one file can take both streams.
        const int out = open(outPath.c_str(), O_WRONLY | O_APPEND);
        const int err = open(errPath.c_str(), O_WRONLY | O_APPEND);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execvpe(argv.front(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

HelperProcess::HelperProcess(std::vector<std::string> words, std::vector<std::string> environment,
                             const std::string& logPath)
    : pid_(spawn(std::move(words), std::move(environment), logPath, logPath)) {}

HelperProcess::~HelperProcess() {
    if (!running()) {
        return;
    }
    kill(pid_, SIGTERM);
    if (!waitUntil([this] { return !running(); }, milliseconds{2000})) {
        killAndReap(pid_);
    }
}

bool HelperProcess::running() {
    if (!reaped_ && waitpid(pid_, nullptr, WNOHANG) == pid_) {
        reaped_ = true;
    }
    return !reaped_;
}

ProgramProcess::ProgramProcess(const Options& options)
    : tag_(nextProgramTag()),
      outPath_(makeTempFile("rect-stdout")),
      errPath_(makeTempFile("rect-stderr")) {
    std::vector<std::string> words{options.executable};
    words.insert(words.end(), options.args.begin(), options.args.end());

    // Mesa's software rasteriser: the same pixels on every machine, GPU or not.
    auto env = environmentWith(
        {"DISPLAY=" + options.display.value_or(""), "LIBGL_ALWAYS_SOFTWARE=1", TagVariable + tag_});
    pid_ = spawn(std::move(words), std::move(env), outPath_, errPath_);
}

ProgramProcess::~ProgramProcess() {
    if (!status_) {
        killAndReap(pid_);
    }
    unlink(outPath_.c_str());
    unlink(errPath_.c_str());
}

bool ProgramProcess::running() {
    if (status_) {
        return false;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        status_ = status;
        const auto microseconds = [](const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; };
        cpuTicksAtExit_ = (microseconds(usage.ru_utime) + microseconds(usage.ru_stime)) *
                          sysconf(_SC_CLK_TCK) / 1000000L;
        return false;
    }
    return true;
}

std::optional<int> ProgramProcess::waitForExit(milliseconds timeout) {
    waitUntil([this] { return !running(); }, timeout);
    return status_;
}

std::string ProgramProcess::standardOutput() const {
    return readFile(outPath_);
}

std::string ProgramProcess::standardError() const {
    return readFile(errPath_);
}

std::vector<pid_t> ProgramProcess::processesLeft() const {
    std::vector<pid_t> found;
    // The environment's variables are separated by NULs.
    const std::string wanted = std::string(TagVariable) + tag_ + '\0';
    for (const auto& [process, environment] : everyProcess("environ")) {
        if ((std::string(1, '\0') + environment).find('\0' + wanted) != std::string::npos) {
            found.push_back(process);
        }
    }
    return found;
}

std::optional<long> processStatusKiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return std::nullopt;
}

long processCpuTicks(pid_t pid) {
    // A process's parent and its ticks, its reaped children's included.
    struct Usage {
        pid_t parent = 0;
        long ticks = 0;
    };
    std::map<pid_t, Usage> usage;
    for (const auto& [process, text] : everyProcess("stat")) {
        if (const auto stat = parseStat(text)) {
            usage[process] = {stat->parent, stat->ownTicks + stat->reapedTicks};
        }
    }
    long ticks = 0;
    std::vector<pid_t> family{pid};
    while (!family.empty()) {
        const pid_t member = family.back();
        family.pop_back();
        if (const auto found = usage.find(member); found != usage.end()) {
            ticks += found->second.ticks;
        }
        for (const auto& [process, each] : usage) {
            if (each.parent == member) {
                family.push_back(process);
            }
        }
    }
    return ticks;
}

std::string describeProcesses(const std::vector<pid_t>& pids) {
    if (pids.empty()) {
        return "none";
    }
    std::string text;
    for (const pid_t pid : pids) {
        const std::string folder = "/proc/" + std::to_string(pid);
        const auto stat = parseStat(readFile(folder + "/stat"));
        text += text.empty() ? "" : "; ";
        if (!stat) {
            text += "pid " + std::to_string(pid) + " gone";
            continue;
        }
        const std::string waitsIn = readFile(folder + "/wchan");
        text += stat->name + " (pid " + std::to_string(pid) + "): " + stat->state +
                (waitsIn.empty() || waitsIn == "0" ? "" : " in " + waitsIn) + ", " +
                std::to_string(stat->ownTicks * 1000 / sysconf(_SC_CLK_TCK)) + " ms of CPU";
    }
    return text;
}

std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name) {
    std::vector<pid_t> found;
    for (const auto& [pid, text] : everyProcess("stat")) {
        const auto stat = parseStat(text);
        if (stat && stat->parent == parent && stat->name == name) {
            found.push_back(pid);
        }
    }
    return found;
}

}  // namespace xdriver
