// A recording fake of the GL and GLUT calls the scene library makes. A test reads the calls
// back as lines of text ("glVertex2i(50, 50)"), so it can compare a whole sequence in one
// assertion and a failure prints the full difference.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gl_recorder {

std::vector<std::string> calls();
std::size_t count();
void clear();

}  // namespace gl_recorder
