// The harness's tables, desktops.ini and harness/systems.ini, as their one reader
// (tools/table.sh) gave them to CMake, which compiles them in (harness_tables.cpp.in): no
// test reads a table at run time, and each entry's keys are the declared ones.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace live_program {

struct TableEntry {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;  // in the table's order
};

const std::vector<TableEntry>& desktopTable();
const std::vector<TableEntry>& systemTable();

}  // namespace live_program
