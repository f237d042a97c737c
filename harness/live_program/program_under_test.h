// The program the tests and the benchmark drive: where it is, the system it runs on and how
// long it may take there, the command that starts it, and the window it must open.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "scene_model.h"
#include "wait.h"

namespace live_program {

// The window the program asks for at start-up, whatever its command line: the model's. Its
// corner is the window's own, or that of a window manager's frame.
using scene_model::StartUpWindow;

// X's number for a button of GLUT's.
constexpr unsigned int xButton(scene_model::GlutButton button) {
    return static_cast<unsigned int>(button) + 1;
}

// The path of the program under test: $RECT_PROGRAM when set, else the one this build made.
// On a system with a root of its own, a path inside that root.
std::string programPath();

// The system the program runs on, the entry of harness/systems.ini that RECT_SYSTEM names,
// with the root of it that RECT_SYSTEM_ROOT names, or none where the tests run on that system
// themselves (in a testbed of autopkgtest's); none (this machine, as it is) when unset.
struct SystemUnderTest {
    std::string name;
    std::string root;           // empty where the tests run there too
    long timeFactor = 1;        // time-factor
    long cpuFactor = 1;         // cpu-factor
    int displayLossSignal = 0;  // display-loss: the signal, 0 for the program's own exit
};
const std::optional<SystemUnderTest>& systemUnderTest();

// How long the program may take for what takes it `onThisMachine` here: that, times its
// system's time-factor. LiveProgram's waits take their deadlines from it (LiveProgram::timeout),
// and each wait stretches its deadline again by the run's factor (xdriver::stretched).
xdriver::milliseconds programTime(xdriver::milliseconds onThisMachine);
// How many times this machine's CPU time the program takes for the same work: its system's
// cpu-factor, 1 on this machine as it is.
long cpuFactor();

// How the program ends when its X server goes away: by the signal this gives, or by its own
// exit with a non-zero status where this gives 0.
int displayLossSignal();

// The program's path as this machine sees it: inside the system's root where there is one.
std::string programFileHere();

// The command that starts the program with `args`: in the system's root where the tests run
// outside it (tools/roots.sh run-at), then under `launchers` (valgrind, wine), then the
// program itself.
std::vector<std::string> programCommand(const std::vector<std::string>& launchers,
                                        const std::vector<std::string>& args);

}  // namespace live_program
