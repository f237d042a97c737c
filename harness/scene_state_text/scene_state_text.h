// Comparing and printing the program's scene state in tests: whole-state equality, and a
// one-line description that GoogleTest uses when an assertion on the state fails.
#pragma once

#include <ostream>
#include <sstream>
#include <string>

#include "scene/scene_state.h"

inline bool operator==(const SceneState& a, const SceneState& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.left == b.left &&
           a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
           a.shapeMode == b.shapeMode && a.dragging == b.dragging && a.lastMouseX == b.lastMouseX &&
           a.lastMouseY == b.lastMouseY;
}

inline void PrintTo(const SceneState& s, std::ostream* os) {
    *os << "colour (" << s.red << "," << s.green << "," << s.blue << ") bounds (" << s.left << ","
        << s.top << ")-(" << s.right << "," << s.bottom << ") "
        << (s.shapeMode == ShapeMode::Diamond ? "Diamond" : "Rectangle");
    if (s.dragging) {
        *os << " dragging from (" << s.lastMouseX << "," << s.lastMouseY << ")";
    }
}

inline std::string describe(const SceneState& s) {
    std::ostringstream text;
    PrintTo(s, &text);
    return text.str();
}
