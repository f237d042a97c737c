// A recording fake of the GL and GLUT calls the scene library makes. A test reads the calls
// back as lines of text ("glVertex2i(50, 50)"), so it can compare a whole sequence in one
// assertion and a failure prints the full difference; the property checks read them as
// values, which is faster.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace gl_recorder {

enum class Function { Clear, Color3f, Begin, Vertex2i, End, Flush, PostRedisplay };

struct Call {
    Function function;
    std::array<double, 3> args;  // as passed, unused ones zero

    bool operator==(const Call& other) const {
        return function == other.function && args == other.args;
    }
};

const std::vector<Call>& recorded();
std::vector<std::string> calls();
void clear();

}  // namespace gl_recorder
