// What every end-to-end test shares: a fresh program on a fresh desktop for each test, which
// afterwards must still be running and must have printed nothing; the window start-up must
// give; and the two kinds of check, kept apart: the program judged by its pixels and redraws,
// and the tests' own model checked only as a precondition of the scenario.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "live_program.h"

// Where the program or its desktop is missing (not built, not installed), the test reports
// skipped with what supplies it, so that the summary shows what did not run.
#define SKIP_UNLESS_THE_PROGRAM_CAN_RUN()                   \
    if (const auto missing = live::missingPiece(); missing) \
    GTEST_SKIP() << *missing

// The window shows what the model expects, within LiveProgram's timeout: the check of the
// program.
#define EXPECT_MODEL_PICTURE() EXPECT_EQ(app->waitForModelPicture(), "")

// A check of the tests' own model, not of the program: that the scenario went as the test
// means it to (the press picked the shape, the drag ended where it was planned to). What the
// program did is judged by its pixels and redraws alone.
#define ASSERT_SCENARIO(condition) \
    ASSERT_TRUE(condition) << "the scenario went otherwise than the test means: " #condition

// Where and how the program's window opens, whatever the command line: at its start-up
// corner, or inside a frame whose outer corner is there.
inline void expectStartUpWindow(live::LiveProgram& app) {
    EXPECT_EQ(app.client.title(app.window), live::StartUpWindow.title);
    EXPECT_EQ(app.geometry.x, app.expectedOrigin.x);
    EXPECT_EQ(app.geometry.y, app.expectedOrigin.y);
    EXPECT_EQ(app.geometry.width, live::StartUpWindow.width);
    EXPECT_EQ(app.geometry.height, live::StartUpWindow.height);
}

// The program prints nothing, whatever happens.
inline void expectSilent(const xdriver::ProgramProcess& program) {
    EXPECT_EQ(program.standardOutput(), "");
    EXPECT_EQ(program.standardError(), "");
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
        app.emplace();
    }

    void TearDown() override {
        if (app) {
            EXPECT_TRUE(app->program.running());
            expectSilent(app->program);
        }
    }

    std::optional<live::LiveProgram> app;
};
