// A fresh program on a fresh X server for each test; afterwards it must still be running and
// must have printed nothing.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "live_program.h"

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override { app.emplace(); }

    void TearDown() override {
        if (app) {
            EXPECT_TRUE(app->program.running());
            EXPECT_EQ(app->program.standardOutput(), "");
            EXPECT_EQ(app->program.standardError(), "");
        }
    }

    std::optional<e2e::LiveProgram> app;
};

// The window shows what the model expects, within the harness's timeout.
#define EXPECT_MODEL_PICTURE() EXPECT_EQ(app->awaitModelPicture(), "")
