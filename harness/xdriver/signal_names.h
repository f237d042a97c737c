// Signals by the names kill(1) and the tables give them.
#pragma once

#include <string>

namespace xdriver {

// A signal's name as kill(1) and the tables write it ("SIGSEGV"), and back: 0 for a name that
// is no signal's.
std::string signalName(int signal);
int signalNumber(const std::string& name);

}  // namespace xdriver
