// The tests' own model of the program: the window it opens, the scene it starts with, and
// what state each input leads to, written apart from the program's code so the two can
// disagree. Bounds are whole pixels, as the program's must always be.
#pragma once

#include <array>

namespace scene_model {

// The window the program opens: its title, the corner it asks for on the screen and its size.
struct WindowSpec {
    const char* title;
    int x;
    int y;
    int width;
    int height;
};
inline constexpr WindowSpec StartUpWindow{"Interactive Rectangle Program", 50, 100, 400, 300};

struct Corner {
    int x = 0;
    int y = 0;
};

// The square the scene starts with, in window pixels: its top-left corner and its side.
struct Square {
    int left;
    int top;
    int size;

    constexpr int right() const { return left + size; }
    constexpr int bottom() const { return top + size; }
    // The point at fractions (fx, fy) of the side from the top-left corner: 0 and 1 are its
    // edges, 0.5 its centre.
    constexpr Corner at(double fx, double fy) const {
        return {left + static_cast<int>(fx * size), top + static_cast<int>(fy * size)};
    }
};
inline constexpr Square StartSquare{50, 50, 50};
// The diamond is inscribed in the square: its corners are the midpoints of the square's sides.
inline constexpr int DiamondInset = StartSquare.size / 2;

// The point of the window at fractions (fx, fy) of its width and height, from its top-left
// corner.
constexpr Corner windowAt(double fx, double fy) {
    return {static_cast<int>(fx * StartUpWindow.width),
            static_cast<int>(fy * StartUpWindow.height)};
}

struct ShapeColour {
    float red = 1.0F;
    float green = 0.0F;
    float blue = 0.0F;
};

// The keys that recolour the shape, each with its colour: the tests' list of them (the
// model, the property test's and the end-to-end tests' keys).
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

// What the buttons do: the one that drags the shape, and the one that tilts it into the
// diamond (the tests', the benchmark's and the texts' buttons).
inline constexpr GlutButton DragButton = LeftButton;
inline constexpr GlutButton TiltButton = RightButton;
// The one of the three that does neither.
inline constexpr GlutButton IdleButton =
    DragButton != MiddleButton && TiltButton != MiddleButton ? MiddleButton
    : DragButton != LeftButton && TiltButton != LeftButton   ? LeftButton
                                                             : RightButton;
static_assert(DragButton != TiltButton, "one button drags, another tilts");

// A button's name as the texts give it.
constexpr const char* buttonName(GlutButton button) {
    return button == LeftButton ? "left" : button == MiddleButton ? "middle" : "right";
}

struct SceneModel {
    static constexpr int Size = StartSquare.size;

    ShapeColour colour;
    int left = StartSquare.left;
    int top = StartSquare.top;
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
    // The square where the shape is now, whatever its mode.
    Square bounds() const { return {left, top, Size}; }

    void key(unsigned char key);
    void button(int glutButton, bool down, int x, int y);
    void motion(int x, int y);
};

}  // namespace scene_model
