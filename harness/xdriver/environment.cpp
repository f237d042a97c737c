#include "environment.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>

namespace xdriver {

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    const auto nameOf = [](const std::string& variable) {
        return variable.substr(0, variable.find('='));
    };
    const auto changed = [&](const std::string& variable) {
        return std::any_of(changes.begin(), changes.end(), [&](const std::string& change) {
            return nameOf(change) == nameOf(variable);
        });
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!changed(*entry)) {
            result.emplace_back(*entry);
        }
    }
    std::copy_if(changes.begin(), changes.end(), std::back_inserter(result),
                 [](const std::string& change) { return change.back() != '='; });
    return result;
}

}  // namespace xdriver
