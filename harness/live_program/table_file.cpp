/*
 * Reads a table in two passes: the first keeps the lines and gathers the declared keys, the second
 * turns the lines into entries. A declaration may therefore stand below the entries that use it.
 * The first fault throws, so a caller gets the whole table or nothing.
 */
#include "table_file.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace live_program {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // For " a b " the first kept index is 1 and the last 3, so the length is 3 - 1 + 1 = 3.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<TableEntry> readTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::vector<std::string> lines;
    std::set<std::string> declared;
    for (std::string line; std::getline(in, line);) {
        // The mark must be at the very start of the line, and only the first word after it is
        // declared; the rest can serve as explanation. The second pass skips the line as a
        // comment.
        if (line.rfind("#:", 0) == 0) {
            std::istringstream words(line.substr(2));
            std::string key;
            if (words >> key) {
                declared.insert(key);
            }
        }
        lines.push_back(line);
    }
    std::vector<TableEntry> entries;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string text = trimmed(lines[index]);
        const auto fault = [&](const std::string& what) {
            std::string message = path;
            message.append(":").append(std::to_string(index + 1)).append(": ").append(what);
            return std::runtime_error(message);
        };
        if (text.empty() || text.front() == '#') {
            continue;
        }
        if (text.front() == '[') {
            // The shortest heading is "[a]", three characters; "[]" is refused.
            if (text.back() != ']' || text.size() < 3) {
                throw fault("a heading is [name]");
            }
            std::string name = text.substr(1, text.size() - 2);
            if (std::any_of(entries.begin(), entries.end(),
                            [&](const TableEntry& entry) { return entry.name == name; })) {
                throw fault("[" + name + "] is given twice");
            }
            entries.push_back({std::move(name), {}});
            continue;
        }
        // The first "=" divides the line, so "run = a=b" has the value "a=b". Refusing a line
        // before any heading also keeps entries.back() valid below.
        const auto equals = text.find('=');
        if (equals == std::string::npos || entries.empty()) {
            throw fault("not a \"key = value\" line under a [name] heading");
        }
        std::string key = trimmed(text.substr(0, equals));
        // This refuses an empty key too, since no empty word is ever declared.
        if (declared.count(key) == 0) {
            throw fault("no key called " + key + " (the table declares its keys on \"#:\" lines)");
        }
        auto& fields = entries.back().fields;
        if (std::any_of(fields.begin(), fields.end(),
                        [&](const auto& field) { return field.first == key; })) {
            throw fault("[" + entries.back().name + "] gives " + key + " twice");
        }
        fields.emplace_back(std::move(key), trimmed(text.substr(equals + 1)));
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
