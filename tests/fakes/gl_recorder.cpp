// Definitions of the library calls with C linkage and the headers' own signatures: a
// mismatch with the real declarations is a compile error, not a silent overload.
#include "gl_recorder.h"

#include <cstdio>

#include "glut_api.h"

namespace {

std::vector<std::string> recorded;

std::string formatFloat(GLfloat value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string primitiveName(GLenum mode) {
    return mode == GL_POLYGON ? "GL_POLYGON" : std::to_string(mode);
}

}  // namespace

namespace gl_recorder {

const std::vector<std::string>& calls() {
    return recorded;
}
void clear() {
    recorded.clear();
}

}  // namespace gl_recorder

extern "C" {

void GLAPIENTRY glClear(GLbitfield mask) {
    recorded.push_back(mask == GL_COLOR_BUFFER_BIT ? "glClear(GL_COLOR_BUFFER_BIT)"
                                                   : "glClear(" + std::to_string(mask) + ")");
}

void GLAPIENTRY glColor3f(GLfloat red, GLfloat green, GLfloat blue) {
    recorded.push_back("glColor3f(" + formatFloat(red) + ", " + formatFloat(green) + ", " +
                       formatFloat(blue) + ")");
}

void GLAPIENTRY glBegin(GLenum mode) {
    recorded.push_back("glBegin(" + primitiveName(mode) + ")");
}

void GLAPIENTRY glVertex2i(GLint x, GLint y) {
    recorded.push_back("glVertex2i(" + std::to_string(x) + ", " + std::to_string(y) + ")");
}

void GLAPIENTRY glEnd(void) {
    recorded.emplace_back("glEnd()");
}

void GLAPIENTRY glFlush(void) {
    recorded.emplace_back("glFlush()");
}

void FGAPIENTRY glutPostRedisplay(void) {
    recorded.emplace_back("glutPostRedisplay()");
}

}  // extern "C"
