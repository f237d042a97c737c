// Prints the scene of the tests' model, for the texts' checks to hold against the page's model
// and the texts: the window's title; its corner and size; the initial square's corner and
// side; the diamond's inset; the buttons that drag and tilt, by name.
#include <cstdio>

#include "scene_model.h"

int main() {
    const auto& window = scene_model::StartUpWindow;
    const auto& square = scene_model::StartSquare;
    std::printf("title %s\n", window.title);
    std::printf("window %d %d %d %d\n", window.x, window.y, window.width, window.height);
    std::printf("square %d %d %d\n", square.left, square.top, square.size);
    std::printf("inset %d\n", scene_model::DiamondInset);
    std::printf("buttons %s %s\n", scene_model::buttonName(scene_model::DragButton),
                scene_model::buttonName(scene_model::TiltButton));
    return 0;
}
