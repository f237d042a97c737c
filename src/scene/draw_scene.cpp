// Paints one frame: the blue background, then the shape in its colour and mode, as a single
// polygon in immediate mode. Reads the scene state and changes nothing in it.
#include "scene/draw_scene.h"

#include "glut_api.h"
#include "scene/scene_state.h"

namespace {

// The bounds hold whole numbers, so truncating toward zero keeps their values exactly.
void vertexAt(float x, float y) {
    glVertex2i(static_cast<GLint>(x), static_cast<GLint>(y));
}

}  // namespace

void drawScene() {
    const SceneState& s = sceneState;

    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(s.red, s.green, s.blue);
    glBegin(GL_POLYGON);
    if (s.shapeMode == ShapeMode::Rectangle) {
        vertexAt(s.left, s.top);
        vertexAt(s.right, s.top);
        vertexAt(s.right, s.bottom);
        vertexAt(s.left, s.bottom);
    } else {
        // Each corner slides clockwise along its edge, by half the side: to the edge's midpoint.
        vertexAt(s.left + DiamondInset, s.top);
        vertexAt(s.right, s.top + DiamondInset);
        vertexAt(s.right - DiamondInset, s.bottom);
        vertexAt(s.left, s.bottom - DiamondInset);
    }
    glEnd();
    // Single-buffered window: flushing is what puts the frame on screen.
    glFlush();
}
