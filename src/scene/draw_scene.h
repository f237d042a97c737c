// GLUT's display handler: repaints the whole window from the scene state.
#pragma once

void drawScene();
