// Shared ground for the unit tests: every test starts from the initial scene and an empty
// call record, and the input helpers check that each handler call asks for exactly one
// redisplay and draws nothing itself.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gl_recorder.h"
#include "glut_api.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "scene/scene_state.h"

inline bool operator==(const SceneState& a, const SceneState& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.left == b.left &&
           a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
           a.shapeMode == b.shapeMode && a.dragging == b.dragging && a.lastMouseX == b.lastMouseX &&
           a.lastMouseY == b.lastMouseY;
}

inline void PrintTo(const SceneState& s, std::ostream* os) {
    *os << "{colour " << s.red << "," << s.green << "," << s.blue << " bounds " << s.left << ","
        << s.top << "-" << s.right << "," << s.bottom << " "
        << (s.shapeMode == ShapeMode::Diamond ? "Diamond" : "Rectangle")
        << (s.dragging ? " dragging" : "") << " last " << s.lastMouseX << "," << s.lastMouseY
        << "}";
}

// The scene with its bounds moved as a whole by (dx, dy) from the initial square.
inline SceneState movedBy(SceneState s, float dx, float dy) {
    s.left += dx;
    s.right += dx;
    s.top += dy;
    s.bottom += dy;
    return s;
}

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sceneState = SceneState{};
        gl_recorder::clear();
    }

    static void expectOneRedisplay(const char* what) {
        EXPECT_EQ(gl_recorder::calls(), std::vector<std::string>{"glutPostRedisplay()"})
            << "after " << what;
        gl_recorder::clear();
    }

    static void key(unsigned char k, int x = 0, int y = 0) {
        onKey(k, x, y);
        expectOneRedisplay("onKey");
    }
    static void button(int b, int state, int x, int y) {
        onMouseButton(b, state, x, y);
        expectOneRedisplay("onMouseButton");
    }
    static void press(int b, int x, int y) { button(b, GLUT_DOWN, x, y); }
    static void release(int b, int x, int y) { button(b, GLUT_UP, x, y); }
    static void drag(int x, int y) {
        onMouseDrag(x, y);
        expectOneRedisplay("onMouseDrag");
    }
};
