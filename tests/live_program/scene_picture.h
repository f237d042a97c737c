// What the program's window must show for a state of the tests' model.
#pragma once

#include <string>

#include "scene_model.h"
#include "window_probe.h"

namespace live {

using testmodel::SceneModel;

// Empty when `image` shows the model's shape on the blue background, allowing either colour
// within a pixel of the outline; otherwise a short account of what differs. The scene spans
// 400 by 300 whatever the window's size, so a resized window shows it stretched to fit.
std::string differences(const xdriver::Image& image, const SceneModel& model);

}  // namespace live
