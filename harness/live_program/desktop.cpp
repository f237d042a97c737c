#include "desktop.h"

#include <cstdlib>
#include <stdexcept>

#include "evidence.h"
#include "proc_files.h"

namespace live_program {

namespace {

// Desktops started so far, to tell their logs apart where no test keeps them.
int desktopsStarted = 0;

}  // namespace

const char* describe(WindowManagerChange change) {
    switch (change) {
        case WindowManagerChange::Replaced:
            return "replaced";
        case WindowManagerChange::Killed:
            return "killed";
        case WindowManagerChange::Restarted:
            return "started again";
    }
    return "?";
}

Desktop::Desktop(const DesktopTraits& traits) : traits_(traits), number_(++desktopsStarted) {
    if (const int inTest = evidence::nextNumber(); inTest != 0) {
        number_ = inTest;
    }
    // Started before the desktop and kept for a whole run, it is this test's where it shares
    // the test's value of the variable (wine's prefix). Where none runs yet, the first
    // program starts one of its own.
    if (traits.platformServer.size() == 2) {
        const std::string& name = traits.platformServer[0];
        const char* value = std::getenv(traits.platformServer[1].c_str());
        const auto found = xdriver::processesNamedCarrying(
            name, traits.platformServer[1] + "=" + (value != nullptr ? value : ""));
        if (!found.empty()) {
            const pid_t pid = found.front();
            platformServer_ =
                std::make_unique<xdriver::Watch>([name, pid]() -> std::optional<std::string> {
                    if (xdriver::isLiving(pid)) {
                        return std::nullopt;
                    }
                    return "the platform's server (" + name + ", pid " + std::to_string(pid) +
                           ") has ended";
                });
        }
    }
}

// The second desktop's Openbox log is called "desktop-2-openbox.log". It is called while derived
// members are still being built, so it must use nothing but base class state.
std::string Desktop::logName(const std::string& helper) const {
    return "desktop-" + std::to_string(number_) + "-" + helper + ".log";
}

// Reached on stacks that do not override it. The "?" covers an entry that fails to list the
// ability as lacking.
void Desktop::changeWindowManager(WindowManagerChange /*change*/) {
    throw std::logic_error(traits_.name + " cannot change its window manager: " +
                           traits_.lacks(Ability::ChangeWindowManager).value_or("?"));
}

}  // namespace live_program
