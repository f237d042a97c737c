// What the window should show for a state of the tests' model.
#pragma once

#include <string>

#include "harness.h"
#include "scene_model.h"

namespace e2e {

using testmodel::SceneModel;

// Empty when `image` shows the model's shape on the blue background, allowing either colour
// within a pixel of the outline; otherwise a short account of what differs. The scene spans
// 400 by 300 whatever the window's size, so a resized window shows it stretched to fit.
std::string differences(const Image& image, const SceneModel& model);

}  // namespace e2e
