// The hit test: strict on every edge, blind in Diamond mode, silent towards GL.
#include "scene_fixture.h"

namespace {

struct HitCase {
    int x;
    int y;
    bool insideSquare;  // answer for the initial square
};

constexpr int L = StartSquare.left;
constexpr int T = StartSquare.top;
constexpr int R = StartSquare.right();
constexpr int B = StartSquare.bottom();

constexpr HitCase HitCases[] = {
    {Centre.x, Centre.y, true},
    {L + 1, T + 1, true},
    {R - 1, B - 1, true},
    {L + 1, B - 1, true},
    {L, Centre.y, false},
    {R, Centre.y, false},
    {Centre.x, T, false},
    {Centre.x, B, false},
    {L, T, false},
    {R, T, false},
    {R, B, false},
    {L, B, false},
    {L - 1, Centre.y, false},
    {R + 1, Centre.y, false},
    {-R, -B, false},
    {32767, Centre.y, false},
    {-32768, Centre.y, false},
    {Centre.x, 32767, false},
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
    // Wholly above and left of the window.
    const int dx = -R - 20;
    const int dy = -B - 40;
    sceneState = movedBy(SceneState{}, static_cast<float>(dx), static_cast<float>(dy));
    for (const HitCase& c : HitCases) {
        EXPECT_EQ(isInsideShape(c.x + dx, c.y + dy), c.insideSquare)
            << "(" << c.x + dx << ", " << c.y + dy << ")";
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
