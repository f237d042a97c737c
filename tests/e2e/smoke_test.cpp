// The built program on a real X server: the window it opens and the first frame it shows,
// checked with nothing but the harness's basic parts.
#include <gtest/gtest.h>

#include "harness.h"
#include "scene_picture.h"

namespace {

TEST(Smoke, OpensItsWindowAndShowsTheRedSquareOnBlue) {
    e2e::XvfbServer server;
    e2e::ProgramProcess program({e2e::programPath(), {}, server.displayName()});
    e2e::XClient client(server.displayName());

    const auto window = client.findWindow("Interactive Rectangle Program");
    ASSERT_TRUE(window) << "no window appeared; stderr: " << program.standardError();

    const e2e::Geometry geometry = client.geometry(*window);
    EXPECT_EQ(geometry.x, 50);
    EXPECT_EQ(geometry.y, 100);
    EXPECT_EQ(geometry.width, 400);
    EXPECT_EQ(geometry.height, 300);

    std::string difference = "nothing captured";
    e2e::pollUntil([&] {
        const auto image = client.capture(*window);
        difference = image ? e2e::differences(*image, e2e::SceneModel{}) : "window gone";
        return difference.empty();
    });
    EXPECT_EQ(difference, "");

    EXPECT_TRUE(program.running());
    EXPECT_EQ(program.standardOutput(), "");
    EXPECT_EQ(program.standardError(), "");
}

}  // namespace
