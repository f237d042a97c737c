// The one scene instance and the hit test on it.
#include "scene/scene_state.h"

SceneState sceneState;

bool isInsideShape(std::int32_t x, std::int32_t y) {
    // Once tilted, the shape is out of reach for good, wherever the point lies.
    if (sceneState.shapeMode == ShapeMode::Diamond) {
        return false;
    }
    const auto px = static_cast<float>(x);
    const auto py = static_cast<float>(y);
    // Strict on every side: a point on an edge or corner does not pick the shape.
    return sceneState.left < px && px < sceneState.right && sceneState.top < py &&
           py < sceneState.bottom;
}
