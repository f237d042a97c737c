// What the window should show for a given shape: the test's own idea of the picture,
// written apart from the program's code so the two can disagree.
#pragma once

#include <string>

#include "harness.h"

namespace e2e {

struct ShapeColour {
    float red = 1.0F;
    float green = 0.0F;
    float blue = 0.0F;
};

struct ExpectedShape {
    ShapeColour colour;
    int left = 50;  // the shape is always 50 by 50 from here
    int top = 50;
    bool diamond = false;
};

// Empty when `image` shows `shape` on the blue background, allowing either colour within a
// pixel of the outline; otherwise a short account of what differs, for the failure message.
std::string differences(const Image& image, const ExpectedShape& shape);

}  // namespace e2e
