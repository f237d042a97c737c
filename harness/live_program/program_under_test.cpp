#include "program_under_test.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "harness_tables.h"
#include "process.h"
#include "signal_names.h"

namespace live_program {

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<SystemUnderTest> readSystem() {
    const auto name = variable("RECT_SYSTEM");
    if (!name) {
        return std::nullopt;
    }
    SystemUnderTest system;
    system.name = *name;
    system.root = variable("RECT_SYSTEM_ROOT").value_or("");
    const std::vector<TableEntry>& table = systemTable();
    const auto entry = std::find_if(table.begin(), table.end(),
                                    [&](const TableEntry& each) { return each.name == *name; });
    if (entry == table.end()) {
        throw std::runtime_error("RECT_SYSTEM names no system of harness/systems.ini: " + *name);
    }
    for (const auto& [key, value] : entry->fields) {
        if (key == "time-factor") {
            system.timeFactor = std::stol(value);
        } else if (key == "cpu-factor") {
            system.cpuFactor = std::stol(value);
        } else if (key == "display-loss") {
            system.displayLossSignal = xdriver::signalNumber(value);
            if (system.displayLossSignal == 0) {
                throw std::runtime_error("display-loss of " + *name + " is no signal: " + value);
            }
        }
    }
    return system;
}

}  // namespace

std::string programPath() {
    return variable("RECT_PROGRAM").value_or(RECT_PROGRAM_PATH);
}

const std::optional<SystemUnderTest>& systemUnderTest() {
    static const std::optional<SystemUnderTest> system = readSystem();
    return system;
}

xdriver::milliseconds programTime(xdriver::milliseconds onThisMachine) {
    const auto& system = systemUnderTest();
    return onThisMachine * (system ? system->timeFactor : 1);
}

long cpuFactor() {
    const auto& system = systemUnderTest();
    return system ? system->cpuFactor : 1;
}

int displayLossSignal() {
    const auto& system = systemUnderTest();
    return system ? system->displayLossSignal : 0;
}

std::string programFileHere() {
    const auto& system = systemUnderTest();
    return system ? system->root + programPath() : programPath();
}

std::vector<std::string> programCommand(const std::vector<std::string>& launchers,
                                        const std::vector<std::string>& args) {
    std::vector<std::string> words;
    if (const auto& system = systemUnderTest(); system && !system->root.empty()) {
        words = {RECT_ROOTS_SCRIPT, "run-at", system->root, system->name};
    }
    words.insert(words.end(), launchers.begin(), launchers.end());
    words.push_back(programPath());
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

}  // namespace live_program
