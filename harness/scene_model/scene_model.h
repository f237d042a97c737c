// The tests' own model of the program: what state each input leads to, written apart from
// the program's code so the two can disagree. Bounds are whole pixels, as the program's
// must always be.
#pragma once

#include <array>

namespace scene_model {

struct ShapeColour {
    float red = 1.0F;
    float green = 0.0F;
    float blue = 0.0F;
};

struct Corner {
    int x = 0;
    int y = 0;
};

// The keys that recolour the shape, each with its colour: the one list of them for the tests
// (the model, and the property test's keys).
struct ColourKey {
    unsigned char key;
    ShapeColour colour;
};
inline constexpr std::array<ColourKey, 3> ColourKeys{{
    {'r', {1.0F, 0.0F, 0.0F}},
    {'g', {0.0F, 1.0F, 0.0F}},
    {'b', {0.0F, 0.0F, 0.5F}},
}};

// GLUT's numbering: X's buttons 1 to 5 less one (3 and 4 are the wheel).
enum GlutButton { LeftButton = 0, MiddleButton = 1, RightButton = 2 };

struct SceneModel {
    static constexpr int Size = 50;

    ShapeColour colour;
    int left = 50;
    int top = 50;
    bool diamond = false;
    bool dragging = false;
    int lastX = 0;
    int lastY = 0;

    bool pickable(int x, int y) const {
        return !diamond && left < x && x < left + Size && top < y && y < top + Size;
    }
    // The outline's corners, clockwise on the y-down screen, in the order the program sends
    // them: the square's from its top-left corner, or the inscribed diamond's from its top.
    std::array<Corner, 4> corners() const;

    void key(unsigned char key);
    void button(int glutButton, bool down, int x, int y);
    void motion(int x, int y);
};

}  // namespace scene_model
