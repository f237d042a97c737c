// The colour keys. Only the exact lower-case characters count; every key, recognised or not,
// asks for a redraw.
#include "input/keyboard.h"

#include <algorithm>
#include <iterator>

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
constexpr ColourKey ColourKeys[] = {
    {'r', 1.0F, 0.0F, 0.0F},
    {'g', 0.0F, 1.0F, 0.0F},
    {'b', 0.0F, 0.0F, 0.5F},
};

}  // namespace

void onKey(unsigned char key, [[maybe_unused]] int x, [[maybe_unused]] int y) {
    const ColourKey* colour =
        std::find_if(std::begin(ColourKeys), std::end(ColourKeys),
                     [key](const ColourKey& entry) { return entry.key == key; });
    if (colour != std::end(ColourKeys)) {
        sceneState.red = colour->red;
        sceneState.green = colour->green;
        sceneState.blue = colour->blue;
    }
    glutPostRedisplay();
}
