// The program's initial scene and diamond against the model's: where the two are written
// apart, a change made in one alone fails here, naming both.
#include <sstream>

#include "scene_fixture.h"

namespace {

TEST(InitialScene, IsTheModelsSquareColourAndDiamond) {
    const SceneState program{};
    const scene_model::SceneModel model;
    const auto bounds = [](double left, double top, double right, double bottom) {
        std::ostringstream text;
        text << "(" << left << "," << top << ")-(" << right << "," << bottom << ")";
        return text.str();
    };
    EXPECT_EQ(bounds(program.left, program.top, program.right, program.bottom),
              bounds(StartSquare.left, StartSquare.top, StartSquare.right(), StartSquare.bottom()))
        << "the initial square: the program's (src/scene/scene_state.h) against the model's "
           "(harness/scene_model/scene_model.h)";
    EXPECT_EQ(DiamondInset, float(scene_model::DiamondInset))
        << "the diamond's inset: the program's DiamondInset (src/scene/scene_state.h) against "
           "the model's, which inscribes the diamond in the square";
    EXPECT_EQ((std::array{program.red, program.green, program.blue}),
              (std::array{model.colour.red, model.colour.green, model.colour.blue}))
        << "the initial colour: the program's against the model's";
    EXPECT_EQ(program.shapeMode, ShapeMode::Rectangle);
    EXPECT_FALSE(program.dragging);
}

}  // namespace
