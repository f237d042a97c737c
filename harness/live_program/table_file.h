// The harness's tables (desktops.ini, systems.ini): entries of "key = value" lines under a
// "[name]" heading, with "#" comments, and the keys an entry may have declared on "#: key"
// lines. C++'s one reader of them; the shell's (and through it CMake's) is tools/table.sh,
// which refuses the same faults.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace live_program {

struct TableEntry {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;  // in the file's order
};

// The entries of the table at `path`; throws, naming the file and the line, where a line is
// malformed, a heading or a key is given twice, or a key is not declared.
std::vector<TableEntry> readTable(const std::string& path);

// The words of a value, split at spaces.
std::vector<std::string> splitWords(const std::string& value);

}  // namespace live_program
