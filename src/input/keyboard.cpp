// The colour keys. Only the exact lower-case characters count; every key, recognised or not,
// asks for a redraw.
#include "input/keyboard.h"

#include <array>

#include "glut_api.h"
#include "scene/scene_state.h"

namespace {

struct ColourKey {
    unsigned char key;
    float red;
    float green;
    float blue;
};

// Blue is at half intensity so the shape stays visible on the full-blue background.
constexpr std::array<ColourKey, 3> ColourKeys{{
    {'r', 1.0F, 0.0F, 0.0F},
    {'g', 0.0F, 1.0F, 0.0F},
    {'b', 0.0F, 0.0F, 0.5F},
}};

}  // namespace

void onKey(unsigned char key, [[maybe_unused]] int x, [[maybe_unused]] int y) {
    for (const ColourKey& colour : ColourKeys) {
        if (colour.key == key) {
            sceneState.red = colour.red;
            sceneState.green = colour.green;
            sceneState.blue = colour.blue;
            break;
        }
    }
    glutPostRedisplay();
}
