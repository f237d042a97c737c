// The program the tests and the benchmark drive: where it is, the system it runs on, the
// command that starts it, and the window it must open.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace live_program {

struct WindowSpec {
    const char* title;
    int x;  // on the screen: the window's own corner, or that of a window manager's frame
    int y;
    int width;
    int height;
};

// The window the program asks for at start-up, whatever its command line.
inline constexpr WindowSpec StartUpWindow{"Interactive Rectangle Program", 50, 100, 400, 300};

// The path of the program under test: $RECT_PROGRAM when set, else the one this build made.
// On a system with a root of its own, a path inside that root.
std::string programPath();

// The system the program runs on, an entry of harness/systems.ini that RECT_SYSTEM names,
// with the root RECT_SYSTEM_ROOT names; none (this machine, as it is) when unset.
struct SystemUnderTest {
    std::string name;
    std::string root;
    // How many times longer than on this machine the program may take there to do the same:
    // every wait for it is that much longer.
    long timeFactor = 1;
    // How many times this machine's CPU time the program takes there for the same work.
    long cpuFactor = 1;
};
std::optional<SystemUnderTest> systemUnderTest();

// The system's time and CPU factors; 1 on this machine as it is.
long timeFactor();
long cpuFactor();

// The program's path as this machine sees it: inside the system's root where there is one.
std::string programFileHere();

// The command that starts the program with `args`: in the system's root where there is one
// (tools/roots.sh run), then under `launchers` (valgrind, wine), then the program itself.
std::vector<std::string> programCommand(const std::vector<std::string>& launchers,
                                        const std::vector<std::string>& args);

}  // namespace live_program
