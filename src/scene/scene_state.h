// The program-wide state of the one shape (colour, bounds, mode, drag) and the hit test the
// mouse handlers ask of it. GLUT's callbacks take no context argument, so the state is one
// instance with static lifetime.
#pragma once

#include <cstdint>

enum class ShapeMode : std::int32_t {
    Rectangle = 0,  // the bounds drawn as they are; can be picked
    Diamond = 1,    // the square turned 45 degrees inside the bounds; can never be picked
};

// How far each corner of the bounds slides along its edge to give the diamond's vertices: half
// the square's side, so that they are the midpoints of its edges.
inline constexpr float DiamondInset = 25.0F;

// Coordinates are window pixels, origin top-left, y downward. The member initialisers are the
// initial scene, so the one instance is constant-initialised at load.
struct SceneState {
    float red = 1.0F;       // red component of the shape's colour, 0 to 1
    float green = 0.0F;     // green component
    float blue = 0.0F;      // blue component
    float left = 50.0F;     // smallest x of the bounds
    float top = 50.0F;      // smallest y: the upper edge on screen
    float right = 100.0F;   // largest x
    float bottom = 100.0F;  // largest y: the lower edge on screen
    ShapeMode shapeMode = ShapeMode::Rectangle;
    bool dragging = false;        // a left-button drag of the shape is under way
    std::int32_t lastMouseX = 0;  // pointer position the drag has accounted for so far;
    std::int32_t lastMouseY = 0;  // meaningful only while dragging
};

extern SceneState sceneState;

// True when (x, y) lies strictly inside the bounds of a shape that can still be picked.
bool isInsideShape(std::int32_t x, std::int32_t y);
