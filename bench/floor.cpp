// The floor the benchmarks measure the program against: the least a GLUT program must do to
// show the same picture. The same display mode, window, title, clear colour and projection,
// and the same red square (the model's) drawn at the same place every frame; "g" turns it green
// and "r" red again. It picks nothing and drags nothing, but like the program it redraws
// after every key, button and motion, so each figure costs the two the same frames.
#include "glut_api.h"
#include "scene_model.h"

namespace {

using scene_model::StartSquare;
using scene_model::StartUpWindow;

float red = 1.0F;
float green = 0.0F;

void draw() {
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(red, green, 0.0F);
    glBegin(GL_POLYGON);
    glVertex2i(StartSquare.left, StartSquare.top);
    glVertex2i(StartSquare.right(), StartSquare.top);
    glVertex2i(StartSquare.right(), StartSquare.bottom());
    glVertex2i(StartSquare.left, StartSquare.bottom());
    glEnd();
    glFlush();
}

void key(unsigned char key, int /*x*/, int /*y*/) {
    if (key == 'g') {
        red = 0.0F;
        green = 1.0F;
    } else if (key == 'r') {
        red = 1.0F;
        green = 0.0F;
    }
    glutPostRedisplay();
}

void button(int /*button*/, int /*state*/, int /*x*/, int /*y*/) {
    glutPostRedisplay();
}

void motion(int /*x*/, int /*y*/) {
    glutPostRedisplay();
}

}  // namespace

int main(int argc, char** argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_SINGLE | GLUT_RGB);
    glutInitWindowPosition(StartUpWindow.x, StartUpWindow.y);
    glutInitWindowSize(StartUpWindow.width, StartUpWindow.height);
    glutCreateWindow(StartUpWindow.title);
    glClearColor(0.0F, 0.0F, 1.0F, 0.0F);
    glMatrixMode(GL_PROJECTION);
    gluOrtho2D(0.0, StartUpWindow.width, StartUpWindow.height, 0.0);
    glutDisplayFunc(draw);
    glutKeyboardFunc(key);
    glutMouseFunc(button);
    glutMotionFunc(motion);
    glutMainLoop();
    return 0;
}
