// A recording fake of the GL and GLUT calls the scene library makes. Each call is kept as a
// line of text ("glVertex2i(50, 50)") so a test can compare a whole sequence in one
// assertion and a failure prints the full difference.
#pragma once

#include <string>
#include <vector>

namespace gl_recorder {

const std::vector<std::string>& calls();
void clear();

}  // namespace gl_recorder
