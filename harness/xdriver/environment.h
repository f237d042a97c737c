// The environment a child of the tests' is given: this process's, changed.
#pragma once

#include <string>
#include <vector>

namespace xdriver {

// This process's environment with the variables in `changes` set ("NAME=value") or removed
// ("NAME="), as NAME=value strings.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

}  // namespace xdriver
