#include "program_under_test.h"

#include <cstdlib>

namespace live_program {

std::string programPath() {
    if (const char* chosen = std::getenv("RECT_PROGRAM"); chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    return RECT_PROGRAM_PATH;
}

}  // namespace live_program
