// The program the tests and the benchmark drive: where it is, and the window it must open.
#pragma once

#include <string>

namespace live_program {

struct WindowSpec {
    const char* title;
    int x;  // on the screen: the window's own corner, or that of a window manager's frame
    int y;
    int width;
    int height;
};

// The window the program asks for at start-up, whatever its command line.
inline constexpr WindowSpec StartUpWindow{"Interactive Rectangle Program", 50, 100, 400, 300};

// The path of the program under test: $RECT_PROGRAM when set, else the one this build made.
std::string programPath();

}  // namespace live_program
