// The program with one fault, named by its first argument, for the harness's judgement of a
// wrong picture: "size" and "place" open the window elsewhere than the model's; "yellow-g"
// colours the shape yellow on "g"; "middle-tilts" swaps the middle and the right button;
// "crossed" sends the diamond's corners as top, bottom, right, left. The rest is the
// program's own scene and handlers.
#include <cstring>

#include "glut_api.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "scene/draw_scene.h"
#include "scene/scene_state.h"

namespace {

const char* fault = "";

bool is(const char* name) {
    return std::strcmp(fault, name) == 0;
}

void keyWithFault(unsigned char key, int x, int y) {
    onKey(key, x, y);
    if (is("yellow-g") && key == 'g') {
        sceneState.red = 1.0F;
    }
}

void buttonWithFault(int button, int state, int x, int y) {
    if (is("middle-tilts") && button == GLUT_MIDDLE_BUTTON) {
        button = GLUT_RIGHT_BUTTON;
    } else if (is("middle-tilts") && button == GLUT_RIGHT_BUTTON) {
        button = GLUT_MIDDLE_BUTTON;
    }
    onMouseButton(button, state, x, y);
}

void drawWithFault() {
    const SceneState& s = sceneState;
    if (!is("crossed") || s.shapeMode != ShapeMode::Diamond) {
        drawScene();
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(s.red, s.green, s.blue);
    glBegin(GL_POLYGON);
    glVertex2i(static_cast<GLint>(s.left + DiamondInset), static_cast<GLint>(s.top));
    glVertex2i(static_cast<GLint>(s.right - DiamondInset), static_cast<GLint>(s.bottom));
    glVertex2i(static_cast<GLint>(s.right), static_cast<GLint>(s.top + DiamondInset));
    glVertex2i(static_cast<GLint>(s.left), static_cast<GLint>(s.bottom - DiamondInset));
    glEnd();
    glFlush();
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    fault = argc > 1 ? argv[1] : "";
    const int windowWidth = is("size") ? 640 : 400;
    const int windowHeight = is("size") ? 480 : 300;
    glutInitDisplayMode(GLUT_SINGLE | GLUT_RGB);
    glutInitWindowPosition(is("place") ? 60 : 50, 100);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("Interactive Rectangle Program");
    glClearColor(0.0F, 0.0F, 1.0F, 0.0F);
    glMatrixMode(GL_PROJECTION);
    gluOrtho2D(0.0, windowWidth, windowHeight, 0.0);
    glutDisplayFunc(drawWithFault);
    glutKeyboardFunc(keyWithFault);
    glutMouseFunc(buttonWithFault);
    glutMotionFunc(onMouseDrag);
    glutMainLoop();
    return 0;
}
