// The one place that knows where the platform keeps its GLUT header. GLUT's header brings
// in GL and GLU as well, so every other file includes this and nothing else for them.
#pragma once

#if defined(__APPLE__)
#include <GLUT/glut.h>
#else
#include <GL/glut.h>
#endif
