// Definitions of the library calls with C linkage and the headers' own signatures: a
// mismatch with the real declarations is a compile error, not a silent overload. Calls are
// kept as plain values in a buffer that clearing never shrinks, so recording allocates
// nothing once warm and the benchmarks can measure the handlers through it; they are put
// into words only when a test asks.
#include "gl_recorder.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "glut_api.h"

namespace {

using gl_recorder::Call;
using gl_recorder::Function;

std::vector<Call> recordedCalls;

void record(Function function, double a = 0.0, double b = 0.0, double c = 0.0) {
    recordedCalls.push_back({function, {a, b, c}});
}

std::string number(double value) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%g", value);
    return text.data();
}

std::string describe(const Call& call) {
    const auto& a = call.args;
    switch (call.function) {
        case Function::Clear:
            return a[0] == GL_COLOR_BUFFER_BIT ? "glClear(GL_COLOR_BUFFER_BIT)"
                                               : "glClear(" + number(a[0]) + ")";
        case Function::Color3f:
            return "glColor3f(" + number(a[0]) + ", " + number(a[1]) + ", " + number(a[2]) + ")";
        case Function::Begin:
            return a[0] == GL_POLYGON ? "glBegin(GL_POLYGON)" : "glBegin(" + number(a[0]) + ")";
        case Function::Vertex2i:
            return "glVertex2i(" + number(a[0]) + ", " + number(a[1]) + ")";
        case Function::End:
            return "glEnd()";
        case Function::Flush:
            return "glFlush()";
        case Function::PostRedisplay:
            return "glutPostRedisplay()";
    }
    return "?";
}

}  // namespace

namespace gl_recorder {

const std::vector<Call>& recorded() {
    return recordedCalls;
}

std::vector<std::string> calls() {
    std::vector<std::string> words(recordedCalls.size());
    std::transform(recordedCalls.begin(), recordedCalls.end(), words.begin(), describe);
    return words;
}

void clear() {
    recordedCalls.clear();
}

}  // namespace gl_recorder

extern "C" {

void GLAPIENTRY glClear(GLbitfield mask) {
    record(Function::Clear, mask);
}

void GLAPIENTRY glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    record(Function::Color3f, red, green, blue);
}

void GLAPIENTRY glBegin(GLenum mode) {
    record(Function::Begin, mode);
}

void GLAPIENTRY glVertex2i(GLint x, GLint y) {
    record(Function::Vertex2i, x, y);
}

void GLAPIENTRY glEnd(void) {
    record(Function::End);
}

void GLAPIENTRY glFlush(void) {
    record(Function::Flush);
}

void FGAPIENTRY glutPostRedisplay(void) {
    record(Function::PostRedisplay);
}

}  // extern "C"
