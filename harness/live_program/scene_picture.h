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

// Whether `image` shows the model's shape, as differences() judges it, stopping at the first
// pixel that differs.
bool matchesModel(const xdriver::Image& image, const SceneModel& model);

// Whether any pixel of `image` has the scene's background colour, which none has before the
// program draws (the window shows what was there before it: black, or another window).
bool showsBackground(const xdriver::Image& image);

// The picture the model expects at `image`'s size (a pixel that may take either colour is
// shown half the one, half the other), and `image` again with every pixel that is as
// expected darkened and every one that is not in magenta.
struct PictureEvidence {
    xdriver::Image expected;
    xdriver::Image difference;
};
PictureEvidence pictureEvidence(const xdriver::Image& image, const SceneModel& model);

// The shape a picture shows, as a person would name it: a square, a diamond, another shape or
// none, with its bounds in scene pixels and the colour most of it has.
struct SeenShape {
    enum class Kind { Blank, Square, Diamond, Other };
    Kind kind = Kind::Blank;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    xdriver::Rgb colour{};
};
SeenShape seenShape(const xdriver::Image& image);
// What `image` shows against what the model expects, in one line: the shape, where it is and
// its colour, each as the window shows it and as the model has it, and where each is decided
// (the program's file, the model's). Empty where they agree.
std::string shapeDifference(const xdriver::Image& image, const SceneModel& model);

}  // namespace live_program
