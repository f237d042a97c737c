#include "table_file.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace live_program {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<TableEntry> readTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<TableEntry> entries;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trimmed(line);
        const auto fault = [&](const std::string& what) {
            std::string message = path;
            message.append(":").append(std::to_string(number)).append(": ").append(what);
            return std::runtime_error(message);
        };
        if (text.empty() || text.front() == '#') {
            continue;
        }
        if (text.front() == '[') {
            if (text.back() != ']' || text.size() < 3) {
                throw fault("a heading is [name]");
            }
            entries.push_back({text.substr(1, text.size() - 2), {}});
            continue;
        }
        const auto equals = text.find('=');
        if (equals == std::string::npos || entries.empty()) {
            throw fault("not a \"key = value\" line under a [name] heading");
        }
        entries.back().fields.emplace_back(trimmed(text.substr(0, equals)),
                                           trimmed(text.substr(equals + 1)));
    }
    return entries;
}

std::vector<std::string> splitWords(const std::string& value) {
    std::istringstream in(value);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

}  // namespace live_program
