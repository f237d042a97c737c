// The harness's account of a failed system call.
#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace xdriver {

// `what` failed, with errno's account of why.
inline std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace xdriver
