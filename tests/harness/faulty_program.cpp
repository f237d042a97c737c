// A program like the one under test, written apart from it, with one fault named by its first
// argument, for the harness's judgement of a wrong picture: "size" and "place" open the window
// elsewhere than the model's; "yellow-g" colours the shape yellow on "g"; "middle-tilts" tilts
// with the middle button and not the right; "crossed" sends the diamond's corners as top,
// bottom, right, left. Without a fault it does what the model does.
#include <GL/freeglut.h>

#include <cstring>

namespace {

const char* fault = "";

bool is(const char* name) {
    return std::strcmp(fault, name) == 0;
}

struct {
    float red = 1.0F;
    float green = 0.0F;
    float blue = 0.0F;
    int left = 50;
    int top = 50;
    bool diamond = false;
    bool dragging = false;
    int lastX = 0;
    int lastY = 0;
} scene;

constexpr int Side = 50;

bool picks(int x, int y) {
    return !scene.diamond && scene.left < x && x < scene.left + Side && scene.top < y &&
           y < scene.top + Side;
}

void draw() {
    const int l = scene.left;
    const int t = scene.top;
    const int half = Side / 2;
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(scene.red, scene.green, scene.blue);
    glBegin(GL_POLYGON);
    if (!scene.diamond) {
        glVertex2i(l, t);
        glVertex2i(l + Side, t);
        glVertex2i(l + Side, t + Side);
        glVertex2i(l, t + Side);
    } else if (is("crossed")) {
        glVertex2i(l + half, t);
        glVertex2i(l + half, t + Side);
        glVertex2i(l + Side, t + half);
        glVertex2i(l, t + half);
    } else {
        glVertex2i(l + half, t);
        glVertex2i(l + Side, t + half);
        glVertex2i(l + half, t + Side);
        glVertex2i(l, t + half);
    }
    glEnd();
    glFlush();
}

void key(unsigned char typed, int /*x*/, int /*y*/) {
    if (typed == 'r' || typed == 'g' || typed == 'b') {
        scene.red = typed == 'r' || (typed == 'g' && is("yellow-g")) ? 1.0F : 0.0F;
        scene.green = typed == 'g' ? 1.0F : 0.0F;
        scene.blue = typed == 'b' ? 0.5F : 0.0F;
    }
    glutPostRedisplay();
}

void button(int which, int state, int x, int y) {
    const int tilts = is("middle-tilts") ? GLUT_MIDDLE_BUTTON : GLUT_RIGHT_BUTTON;
    if (which == tilts && state == GLUT_DOWN && picks(x, y)) {
        scene.diamond = true;
    } else if (which == GLUT_LEFT_BUTTON && state == GLUT_DOWN && picks(x, y)) {
        scene.dragging = true;
        scene.lastX = x;
        scene.lastY = y;
    } else if (which == GLUT_LEFT_BUTTON && state == GLUT_UP) {
        scene.dragging = false;
    }
    glutPostRedisplay();
}

void motion(int x, int y) {
    if (scene.dragging) {
        scene.left += x - scene.lastX;
        scene.top += y - scene.lastY;
        scene.lastX = x;
        scene.lastY = y;
    }
    glutPostRedisplay();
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
    glutDisplayFunc(draw);
    glutKeyboardFunc(key);
    glutMouseFunc(button);
    glutMotionFunc(motion);
    glutMainLoop();
    return 0;
}
