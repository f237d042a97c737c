// The harness's tables (desktops.ini): entries of "key = value" lines under a "[name]"
// heading, with "#" comments, in plain text that C++, CMake and the shell scripts all read.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace live_program {

struct TableEntry {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;  // in the file's order
};

// The entries of the table at `path`; throws, naming the line, where one is malformed.
std::vector<TableEntry> readTable(const std::string& path);

// The words of a value, split at spaces.
std::vector<std::string> splitWords(const std::string& value);

}  // namespace live_program
