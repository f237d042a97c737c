// Picking, dragging and tilting. Pointer positions arrive in window pixels, which the
// projection makes the scene's own coordinates, so they are used as they come.
#include "input/mouse.h"

#include "glut_api.h"
#include "scene/scene_state.h"

void onMouseButton(int button, int state, int x, int y) {
    if (button == GLUT_RIGHT_BUTTON && state == GLUT_DOWN) {
        if (isInsideShape(x, y)) {
            sceneState.shapeMode = ShapeMode::Diamond;
        }
    } else if (button == GLUT_LEFT_BUTTON && state == GLUT_DOWN) {
        if (isInsideShape(x, y)) {
            sceneState.lastMouseX = x;
            sceneState.lastMouseY = y;
            sceneState.dragging = true;
        }
    } else if (button == GLUT_LEFT_BUTTON && state == GLUT_UP) {
        // Wherever the pointer is now, inside the shape or not.
        sceneState.dragging = false;
    }
    glutPostRedisplay();
}

void onMouseDrag(int x, int y) {
    SceneState& s = sceneState;
    if (s.dragging) {
        // Relative motion keeps the grabbed point of the shape under the pointer. The mode is
        // not consulted: a shape tilted mid-drag follows until the button comes up.
        const int dx = x - s.lastMouseX;
        const int dy = y - s.lastMouseY;
        s.lastMouseX = x;
        s.lastMouseY = y;
        s.top += static_cast<float>(dy);
        s.left += static_cast<float>(dx);
        s.bottom += static_cast<float>(dy);
        s.right += static_cast<float>(dx);
    }
    glutPostRedisplay();
}
