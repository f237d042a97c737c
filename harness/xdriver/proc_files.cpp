#include "proc_files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "files.h"

namespace xdriver {

namespace {

std::string folderOf(pid_t pid) {
    return "/proc/" + std::to_string(pid);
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

bool hasEnded(const ProcessStat& stat) {
    return stat.state == "Z" || stat.state == "X";
}

// The environment's variables are separated by NULs.
bool carries(const std::string& environment, const std::string& variable) {
    return (std::string(1, '\0') + environment).find('\0' + variable + '\0') != std::string::npos;
}

}  // namespace

std::optional<long> processStatusKiB(pid_t pid, const std::string& field) {
    std::ifstream status(folderOf(pid) + "/status");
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

std::vector<pid_t> processesCarrying(const std::string& variable) {
    std::vector<pid_t> found;
    for (const auto& [pid, environment] : everyProcess("environ")) {
        if (carries(environment, variable)) {
            found.push_back(pid);
        }
    }
    return found;
}

std::vector<pid_t> processesNamedCarrying(const std::string& name, const std::string& variable) {
    std::vector<pid_t> found;
    for (const auto& [pid, text] : everyProcess("stat")) {
        const auto stat = parseStat(text);
        if (stat && stat->name == name && !hasEnded(*stat) &&
            carries(readFile(folderOf(pid) + "/environ"), variable)) {
            found.push_back(pid);
        }
    }
    return found;
}

bool isLiving(pid_t pid) {
    const auto stat = parseStat(readFile(folderOf(pid) + "/stat"));
    return stat && !hasEnded(*stat);
}

std::vector<pid_t> zombieChildren() {
    std::vector<pid_t> found;
    const pid_t self = getpid();
    for (const auto& [pid, text] : everyProcess("stat")) {
        const auto stat = parseStat(text);
        if (stat && stat->parent == self && hasEnded(*stat)) {
            found.push_back(pid);
        }
    }
    return found;
}

std::string commandLine(pid_t pid) {
    return readFile(folderOf(pid) + "/cmdline");
}

std::string describeProcesses(const std::vector<pid_t>& pids) {
    if (pids.empty()) {
        return "none";
    }
    std::string text;
    for (const pid_t pid : pids) {
        const std::string folder = folderOf(pid);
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

}  // namespace xdriver
