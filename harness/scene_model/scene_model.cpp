#include "scene_model.h"

#include <algorithm>

namespace scene_model {

std::array<Corner, 4> SceneModel::corners() const {
    const int right = left + Size;
    const int bottom = top + Size;
    const int inset = DiamondInset;
    if (diamond) {
        return {{{left + inset, top},
                 {right, top + inset},
                 {right - inset, bottom},
                 {left, bottom - inset}}};
    }
    return {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
}

void SceneModel::key(unsigned char key) {
    const auto* const found =
        std::find_if(ColourKeys.begin(), ColourKeys.end(),
                     [key](const ColourKey& each) { return each.key == key; });
    if (found != ColourKeys.end()) {
        colour = found->colour;
    }
}

void SceneModel::button(int glutButton, bool down, int x, int y) {
    if (glutButton == TiltButton && down && pickable(x, y)) {
        diamond = true;
    } else if (glutButton == DragButton && down && pickable(x, y)) {
        dragging = true;
        lastX = x;
        lastY = y;
    } else if (glutButton == DragButton && !down) {
        dragging = false;
    }
}

void SceneModel::motion(int x, int y) {
    // Moves by the step since the last event: from (60, 60) to (65, 58) takes left from 50 to 55
    // and top from 50 to 48.
    if (dragging) {
        left += x - lastX;
        top += y - lastY;
        lastX = x;
        lastY = y;
    }
}

}  // namespace scene_model
