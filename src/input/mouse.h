// GLUT's mouse handlers: the left button drags the shape, the right button tilts it into the
// inscribed diamond.
#pragma once

void onMouseButton(int button, int state, int x, int y);
void onMouseDrag(int x, int y);
