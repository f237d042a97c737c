// What /proc says of processes: their state, parents and CPU time, their memory, their
// environment and command line. Reads only; the processes may be anyone's.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace xdriver {

// A figure in kB from /proc/PID/status ("VmRSS", "VmHWM", ...), if the process is there.
std::optional<long> processStatusKiB(pid_t pid, const std::string& field);

// The user and system CPU time the process has used so far, in clock ticks, with that of its
// descendants, the living and the reaped (0 if it is gone): as its wait status will count it,
// also where the program runs under a launcher that starts it as a child.
long processCpuTicks(pid_t pid);

// The children of `parent` whose command name (as /proc/PID/stat gives it) is `name`.
std::vector<pid_t> childrenNamed(pid_t parent, const std::string& name);

// The processes whose environment holds `variable` ("NAME=value") as it stands.
std::vector<pid_t> processesCarrying(const std::string& variable);

std::vector<pid_t> processesNamedCarrying(const std::string& name, const std::string& variable);

// Whether the process is there and has not ended: a zombie has.
bool isLiving(pid_t pid);

std::vector<pid_t> zombieChildren();

// Its command line, the words separated by NULs; empty when it is gone.
std::string commandLine(pid_t pid);

// What each process is doing, for the message of a wait that ran out: its name and pid, its
// state as the kernel has it (running, sleeping, D for a wait on the disk), where in the kernel
// it waits, and the CPU time it has used; or that it is gone.
std::string describeProcesses(const std::vector<pid_t>& pids);

}  // namespace xdriver
