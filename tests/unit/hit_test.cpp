// The hit test: strict on every edge, blind in Diamond mode, silent towards GL.
#include "scene_fixture.h"

namespace {

struct HitCase {
    int x;
    int y;
    bool insideSquare;  // answer for the initial square (50,50)-(100,100)
};

// In order: points inside, with 51 and 99 the nearest whole coordinates to the edges; the middle
// of each edge; the four corners; points outside, ending with the extremes of a 16-bit coordinate.
constexpr HitCase HitCases[] = {
    {75, 75, true},     {51, 51, true},      {99, 99, true},     {51, 99, true},
    {50, 75, false},    {100, 75, false},    {75, 50, false},    {75, 100, false},
    {50, 50, false},    {100, 50, false},    {100, 100, false},  {50, 100, false},
    {49, 75, false},    {101, 75, false},    {0, 0, false},      {-75, -75, false},
    {32767, 75, false}, {-32768, 75, false}, {75, 32767, false},
};

using HitTest = SceneTest;

TEST_F(HitTest, InitialSquareIsStrictOnEveryEdgeAndCorner) {
    for (const HitCase& c : HitCases) {
        EXPECT_EQ(isInsideShape(c.x, c.y), c.insideSquare) << "(" << c.x << ", " << c.y << ")";
    }
    // A query must not even ask for a redisplay, which each handler does.
    EXPECT_TRUE(gl_recorder::calls().empty());
    EXPECT_EQ(sceneState, SceneState{});
}

TEST_F(HitTest, FollowsBoundsMovedIntoNegativeCoordinates) {
    sceneState = movedBy(SceneState{}, -120.0F, -90.0F);  // (-70,-40)-(-20,10)
    for (const HitCase& c : HitCases) {
        // The point moves along with the bounds, so the table's answers still hold: (75, 75)
        // becomes (-45, -15), inside, and (50, 75) becomes (-70, -15), on the left edge.
        EXPECT_EQ(isInsideShape(c.x - 120, c.y - 90), c.insideSquare)
            << "(" << c.x - 120 << ", " << c.y - 90 << ")";
    }
}

TEST_F(HitTest, DiamondModeIsNeverHit) {
    sceneState.shapeMode = ShapeMode::Diamond;
    // This includes (75, 75), the centre of the bounds, which lies inside the drawn diamond too.
    for (const HitCase& c : HitCases) {
        EXPECT_FALSE(isInsideShape(c.x, c.y)) << "(" << c.x << ", " << c.y << ")";
    }
}

}  // namespace
