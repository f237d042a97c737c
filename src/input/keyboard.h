// GLUT's keyboard handler: "r", "g" and "b" recolour the shape.
#pragma once

void onKey(unsigned char key, int x, int y);
