// A fresh program on a fresh X server for each test; afterwards it must still be running and
// must have printed nothing.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "live_program.h"

// Where and how the program's window opens, whatever the command line: at (50, 100), or
// inside a frame whose outer corner is there.
inline void expectStartUpWindow(e2e::LiveProgram& app) {
    EXPECT_EQ(app.client.title(app.window), e2e::WindowTitle);
    EXPECT_EQ(app.geometry.x, app.expectedOrigin.x);
    EXPECT_EQ(app.geometry.y, app.expectedOrigin.y);
    EXPECT_EQ(app.geometry.width, 400);
    EXPECT_EQ(app.geometry.height, 300);
}

// The program prints nothing, whatever happens.
inline void expectSilent(const e2e::ProgramProcess& program) {
    EXPECT_EQ(program.standardOutput(), "");
    EXPECT_EQ(program.standardError(), "");
}

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { app.emplace(); }

    void TearDown() override {
        if (app) {
            EXPECT_TRUE(app->program.running());
            expectSilent(app->program);
        }
    }

    std::optional<e2e::LiveProgram> app;
};

// The window shows what the model expects, within the harness's timeout.
#define EXPECT_MODEL_PICTURE() EXPECT_EQ(app->awaitModelPicture(), "")
