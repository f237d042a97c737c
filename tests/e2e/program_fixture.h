// What every end-to-end test shares: a fresh program on a fresh desktop for each test, which
// afterwards must still be running and must have printed nothing; where and how the window
// must open; skipping what the desktop cannot do, with its reason; the evidence each test
// keeps when it fails; and the two kinds of check, kept apart: the program judged by its
// pixels and damage, and the tests' own model checked only as a precondition of the scenario.
#pragma once

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "evidence.h"
#include "live_program.h"

// Each test keeps its evidence (the helpers' logs, a failed check's pictures) in a folder named
// as ctest names it: RECT_TEST_PREFIX, which ctest sets, then the test's own name. The folder
// goes when the test passes.
class KeepEvidenceOfFailures : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        const char* prefix = std::getenv("RECT_TEST_PREFIX");
        live_program::evidence::begin((prefix != nullptr ? prefix : "") +
                                      std::string(test.test_suite_name()) + "." + test.name());
    }
    void OnTestEnd(const ::testing::TestInfo& test) override {
        live_program::evidence::end(test.result()->Failed());
    }
};

inline const bool keepingEvidenceOfFailures = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new KeepEvidenceOfFailures);
    return true;
}();

// Where the program or its desktop is missing (not built, not installed), the test reports
// skipped with what supplies it, so that the summary shows what did not run. Each macro is one
// statement: its if has an else of its own, so an else after it is the test's.
#define SKIP_UNLESS_THE_PROGRAM_CAN_RUN()                              \
    if (const auto missing = live_program::missingPiece(); !missing) { \
    } else                                                             \
        GTEST_SKIP() << *missing

// Where the chosen desktop cannot do what the test needs, the test reports skipped with the
// reason desktops.ini gives.
#define SKIP_UNLESS_THE_DESKTOP_CAN(ability)                                             \
    if (const auto lacking = live_program::Desktop::chosen().lacks(ability); !lacking) { \
    } else                                                                               \
        GTEST_SKIP() << live_program::Desktop::chosen().name << ": " << *lacking

// The window of `live`, a LiveProgram, shows what the model expects: the check of the program,
// whose failure begins with its cause. ASSERT_ where later steps build on the state it shows,
// so that a press the program never saw fails the test there rather than every check after
// it. Each macro is one statement, and what is streamed into it follows the failure.
#define EXPECT_PICTURE_OF(live)                                                      \
    if (const std::string differs = (live).waitForModelPicture(); differs.empty()) { \
    } else                                                                           \
        ADD_FAILURE() << differs
#define ASSERT_PICTURE_OF(live)                                                      \
    if (const std::string differs = (live).waitForModelPicture(); differs.empty()) { \
    } else                                                                           \
        FAIL() << differs
// The same of the test's `app`.
#define EXPECT_MODEL_PICTURE() EXPECT_PICTURE_OF(*app)
#define ASSERT_MODEL_PICTURE() ASSERT_PICTURE_OF(*app)

// A check of the tests' own model, not of the program: that the scenario went as the test
// means it to (the press picked the shape, the drag ended where it was planned to). What the
// program did is judged by its pixels and damage alone.
#define ASSERT_SCENARIO(condition) \
    ASSERT_TRUE(condition) << "the scenario went otherwise than the test means: " #condition

// Points of the model's scene: the square it starts with, at fractions of its side
// (StartSquare.at), and the window at fractions of its size (windowAt).
using scene_model::Corner;
using scene_model::StartSquare;
using scene_model::windowAt;
// The initial square's centre, where a press picks it.
inline constexpr Corner Centre = StartSquare.at(0.5, 0.5);

// The model's buttons, as X numbers them: the one that drags, the one that tilts, and the one
// of the three that does neither.
inline constexpr unsigned int Drags = live_program::xButton(scene_model::DragButton);
inline constexpr unsigned int Tilts = live_program::xButton(scene_model::TiltButton);
inline constexpr unsigned int DoesNothing = live_program::xButton(scene_model::IdleButton);

// Where and how the program's window opens, whatever the command line: as the model's
// window, at its start-up corner or inside a frame whose outer corner is there.
inline void expectStartUpWindow(live_program::LiveProgram& app) {
    const auto& model = live_program::StartUpWindow;
    EXPECT_EQ(app.client.title(app.window), model.title) << "the program's window's title";
    EXPECT_EQ(app.geometry.x, app.expectedOrigin.x)
        << "the program's window's x, for the model's window at " << model.x;
    EXPECT_EQ(app.geometry.y, app.expectedOrigin.y)
        << "the program's window's y, for the model's window at " << model.y;
    EXPECT_EQ(app.geometry.width, model.width) << "the program's window's width";
    EXPECT_EQ(app.geometry.height, model.height) << "the program's window's height";
}

// The keysyms of the model's colour keys, in its order: the tables of keys draw on them, so
// that a key the model knows cannot go untested.
inline std::vector<KeySym> colourKeysyms() {
    std::vector<KeySym> keysyms(scene_model::ColourKeys.size());
    std::transform(
        scene_model::ColourKeys.begin(), scene_model::ColourKeys.end(), keysyms.begin(),
        [](const scene_model::ColourKey& colourKey) {
            return XStringToKeysym(std::string(1, static_cast<char>(colourKey.key)).c_str());
        });
    return keysyms;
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

    std::optional<live_program::LiveProgram> app;
};
