// Shared ground for the unit tests: every test starts from the initial scene and an empty
// call record, and the input helpers check that each handler call asks for exactly one
// redisplay and draws nothing itself. Points are the model's: of the square the scene starts
// with, so that the tests follow it wherever it starts.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gl_recorder.h"
#include "glut_api.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "scene/scene_state.h"
#include "scene_model.h"
#include "scene_state_text.h"

using scene_model::Corner;
using scene_model::StartSquare;
// The initial square's centre, where a press picks it.
inline constexpr Corner Centre = StartSquare.at(0.5, 0.5);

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
