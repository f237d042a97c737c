// What the program's window must show for a state of the tests' model.
#pragma once

#include <string>

#include "image.h"
#include "scene_model.h"

namespace live_program {

using scene_model::SceneModel;

// Empty when `image` shows the model's shape on the blue background, allowing either colour
// within a pixel of the outline; otherwise a short account of what differs. The scene spans
// 400 by 300 whatever the window's size, so a resized window shows it stretched to fit.
std::string differences(const xdriver::Image& image, const SceneModel& model);

// The picture the model expects at `image`'s size (a pixel that may take either colour is
// shown half the one, half the other), and `image` again with every pixel that is as
// expected darkened and every one that is not in magenta.
struct PictureEvidence {
    xdriver::Image expected;
    xdriver::Image difference;
};
PictureEvidence pictureEvidence(const xdriver::Image& image, const SceneModel& model);

}  // namespace live_program
