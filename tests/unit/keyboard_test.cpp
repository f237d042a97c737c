// The colour keys: exact lower-case codes only, all three components replaced, one redisplay
// for every key whatever it is. The keys and their colours are the tests' model's, so that a
// key the model knows cannot go untested here.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "scene_fixture.h"
#include "scene_model.h"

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

// Each of the model's keys with its colour, wherever the pointer is, and its capital and its
// code with the high bit set, which change nothing; then keys that are no colour key at all.
std::vector<KeyCase> keyCases() {
    constexpr int Pointers[][2] = {{0, 0}, {Centre.x, Centre.y}, {-5, 999}};
    std::vector<KeyCase> cases;
    for (const auto& [key, colour] : scene_model::ColourKeys) {
        const auto* at = Pointers[cases.size() / 3 % std::size(Pointers)];
        cases.push_back({key, at[0], at[1], {colour.red, colour.green, colour.blue}});
        cases.push_back({static_cast<unsigned char>(std::toupper(key)), 0, 0, Grey});
        cases.push_back({static_cast<unsigned char>(key + 128), 0, 0, Grey});
    }
    // Escape ends nothing either.
    constexpr unsigned char Others[] = {'x', ' ', '\r', 27, 0, 255};
    std::transform(std::begin(Others), std::end(Others), std::back_inserter(cases),
                   [](unsigned char other) {
                       return KeyCase{other, 0, 0, Grey};
                   });
    return cases;
}

SceneState withColour(SceneState s, Colour c) {
    s.red = c.red;
    s.green = c.green;
    s.blue = c.blue;
    return s;
}

using KeyboardTest = SceneTest;

TEST_F(KeyboardTest, OnlyTheExactColourKeysRecolourInEitherMode) {
    for (const ShapeMode mode : {ShapeMode::Rectangle, ShapeMode::Diamond}) {
        for (const KeyCase& c : keyCases()) {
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
    press(GLUT_LEFT_BUTTON, Centre.x, Centre.y);
    key('g');
    drag(Centre.x + 10, Centre.y + 20);
    EXPECT_TRUE(sceneState.dragging);
    EXPECT_EQ(sceneState.left, float(StartSquare.left + 10));
    EXPECT_EQ(sceneState.green, 1.0F);
}

}  // namespace
