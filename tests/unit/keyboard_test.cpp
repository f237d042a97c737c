// The colour keys: exact lower-case codes only, all three components replaced, one redisplay
// for every key whatever it is.
#include "scene_fixture.h"

namespace {

struct Colour {
    float red;
    float green;
    float blue;
};

// Matches none of the key colours, so a key that changes nothing is told apart from one that
// sets the colour the shape already had.
constexpr Colour Grey{0.25F, 0.5F, 0.75F};

struct KeyCase {
    unsigned char key;
    int x;
    int y;
    Colour expected;
};

constexpr KeyCase KeyCases[] = {
    {'r', 0, 0, {1.0F, 0.0F, 0.0F}},
    {'g', 75, 75, {0.0F, 1.0F, 0.0F}},
    {'b', -5, 999, {0.0F, 0.0F, 0.5F}},
    {'R', 0, 0, Grey},
    {'G', 0, 0, Grey},
    {'B', 0, 0, Grey},
    {'x', 0, 0, Grey},
    {' ', 0, 0, Grey},
    {'\r', 0, 0, Grey},
    {27, 0, 0, Grey},  // Escape ends nothing either
    {0, 0, 0, Grey},
    {'r' + 128, 0, 0, Grey},
    {255, 0, 0, Grey},
};

SceneState withColour(SceneState s, Colour c) {
    s.red = c.red;
    s.green = c.green;
    s.blue = c.blue;
    return s;
}

using KeyboardTest = SceneTest;

TEST_F(KeyboardTest, OnlyTheExactColourKeysRecolourInEitherMode) {
    for (const ShapeMode mode : {ShapeMode::Rectangle, ShapeMode::Diamond}) {
        for (const KeyCase& c : KeyCases) {
            SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key) << " mode "
                                            << static_cast<int>(mode));
            SceneState start = withColour(SceneState{}, Grey);
            start.shapeMode = mode;
            sceneState = start;
            key(c.key, c.x, c.y);
            EXPECT_EQ(sceneState, withColour(start, c.expected));
        }
    }
}

TEST_F(KeyboardTest, EachKeyReplacesAllThreeComponentsAndRepeatsAreHarmless) {
    key('b');
    key('r');
    EXPECT_EQ(sceneState, SceneState{});
    key('g');
    const SceneState green = sceneState;
    key('g');
    EXPECT_EQ(sceneState, green);
}

TEST_F(KeyboardTest, KeysLeaveADragUnderWay) {
    press(GLUT_LEFT_BUTTON, 75, 75);
    key('g');
    drag(85, 95);
    EXPECT_TRUE(sceneState.dragging);
    EXPECT_EQ(sceneState.left, 60.0F);
    EXPECT_EQ(sceneState.green, 1.0F);
}

}  // namespace
