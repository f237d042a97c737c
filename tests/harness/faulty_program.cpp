// A program that does what the tests' model does, written apart from the program, with one
// fault named by its first argument, for the harness's judgement of a wrong picture: "size"
// and "place" open the window elsewhere than the model's; "yellow-key" colours the shape
// yellow on every colour key; "idle-tilts" tilts with the button that does nothing and not with the
// one that tilts; "crossed" sends the diamond's corners as top, bottom, right, left.
#include <GL/freeglut.h>

#include <algorithm>
#include <cstring>

#include "scene_model.h"

namespace {

using scene_model::StartUpWindow;

const char* fault = "";

bool is(const char* name) {
    return std::strcmp(fault, name) == 0;
}

scene_model::SceneModel scene;

void draw() {
    auto corners = scene.corners();
    if (scene.diamond && is("crossed")) {
        std::swap(corners[1], corners[2]);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(scene.colour.red, scene.colour.green, scene.colour.blue);
    glBegin(GL_POLYGON);
    for (const scene_model::Corner& corner : corners) {
        glVertex2i(corner.x, corner.y);
    }
    glEnd();
    glFlush();
}

void key(unsigned char typed, int /*x*/, int /*y*/) {
    scene.key(typed);
    const auto& keys = scene_model::ColourKeys;
    if (is("yellow-key") && std::any_of(keys.begin(), keys.end(), [&](const auto& colourKey) {
            return colourKey.key == typed;
        })) {
        scene.colour = {1.0F, 1.0F, 0.0F};
    }
    glutPostRedisplay();
}

void button(int which, int state, int x, int y) {
    if (is("idle-tilts") && which == scene_model::IdleButton) {
        which = scene_model::TiltButton;
    } else if (is("idle-tilts") && which == scene_model::TiltButton) {
        which = scene_model::IdleButton;
    }
    scene.button(which, state == GLUT_DOWN, x, y);
    glutPostRedisplay();
}

void motion(int x, int y) {
    scene.motion(x, y);
    glutPostRedisplay();
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    fault = argc > 1 ? argv[1] : "";
    const int windowWidth = StartUpWindow.width + (is("size") ? 240 : 0);
    const int windowHeight = StartUpWindow.height + (is("size") ? 180 : 0);
    glutInitDisplayMode(GLUT_SINGLE | GLUT_RGB);
    glutInitWindowPosition(StartUpWindow.x + (is("place") ? 10 : 0), StartUpWindow.y);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow(StartUpWindow.title);
    glClearColor(0.0F, 0.0F, 1.0F, 0.0F);
    glMatrixMode(GL_PROJECTION);
    gluOrtho2D(0.0, windowWidth, windowHeight, 0.0);
    glutDisplayFunc(draw);
    glutKeyboardFunc(key);
    glutMouseFunc(button);
    glutMotionFunc(motion);
    glutMainLoop();
    return 0;
}
