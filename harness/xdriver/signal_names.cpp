#include "signal_names.h"

#include <signal.h>

#include <cstring>

namespace xdriver {

std::string signalName(int signal) {
    const char* abbreviation = sigabbrev_np(signal);
    return abbreviation != nullptr ? std::string("SIG") + abbreviation
                                   : "signal " + std::to_string(signal);
}

int signalNumber(const std::string& name) {
    for (int signal = 1; signal < NSIG; ++signal) {
        const char* abbreviation = sigabbrev_np(signal);
        if (abbreviation != nullptr && name == std::string("SIG") + abbreviation) {
            return signal;
        }
    }
    return 0;
}

}  // namespace xdriver
