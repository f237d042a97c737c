// Interactive Rectangle Program: one window with a blue background and one shape on it.
//   r, g, b       colour the shape red, green or half-intensity blue
//   left drag     moves the shape when pressed inside it
//   right click   turns the shape into its inscribed diamond, which can no longer be picked
// Start-up only: open the window, fix the GL state every frame relies on, hand over to GLUT.
#include "glut_api.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "scene/draw_scene.h"

namespace {

constexpr int windowWidth = 400;
constexpr int windowHeight = 300;

void setUpGraphicsState() {
    glClearColor(0.0F, 0.0F, 1.0F, 0.0F);
    glMatrixMode(GL_PROJECTION);
    // y runs downward from the top-left corner, as GLUT reports the pointer, so the mouse
    // handlers need no conversion. Set once: after a resize the scene keeps this extent.
    gluOrtho2D(0.0, windowWidth, windowHeight, 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    // GLUT takes its own options out of argv; the program has none.
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_SINGLE | GLUT_RGB);
    // After glutInit, so these win over a -geometry option.
    glutInitWindowPosition(50, 100);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("Interactive Rectangle Program");
    setUpGraphicsState();

    // freeglut's loop refuses a window that has no display callback: drawScene is registered
    // before it, with the input handlers.
    glutDisplayFunc(drawScene);
    glutKeyboardFunc(onKey);
    glutMouseFunc(onMouseButton);
    glutMotionFunc(onMouseDrag);

    glutMainLoop();
    return 0;
}
