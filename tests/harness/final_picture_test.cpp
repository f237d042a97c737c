// A wrong picture is judged as soon as it is final, however long the deadline: a program with
// one fault (faulty_program.cpp) fails the check at once, its first line naming the cause, and
// the window's size and place fail the start before any picture is looked at. Each wait here
// is given an hour, which only ctest's timeout would end.
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <vector>

#include "program_fixture.h"

namespace {

constexpr auto Forever = std::chrono::hours(1);

live_program::LaunchOptions withFault(const char* fault) {
    live_program::LaunchOptions options;
    options.launcher = {FAULTY_PROGRAM, fault};
    options.timeout = Forever;
    options.startTimeout = Forever;
    return options;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string number(int value) {
    return std::to_string(value);
}

TEST(FinalPicture, AWindowOfAnotherSizeOrPlaceFailsTheStartBeforeAnyPicture) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    const auto& window = live_program::StartUpWindow;
    const std::pair<const char*, std::string> cases[] = {
        {"size", "the window is " + number(window.width + 240) + " by " +
                     number(window.height + 180) + ", the model's " + number(window.width) +
                     " by " + number(window.height)},
        {"place", "the window's corner is at (" + number(window.x + 10) + "," + number(window.y) +
                      ") on the screen, the model's at (" + number(window.x) + "," +
                      number(window.y) + ")"},
    };
    for (const auto& [fault, cause] : cases) {
        SCOPED_TRACE(fault);
        try {
            live_program::LiveProgram app(withFault(fault));
            ADD_FAILURE() << "it started";
        } catch (const std::runtime_error& failed) {
            EXPECT_TRUE(has(failed.what(), cause)) << failed.what();
        }
    }
}

TEST(FinalPicture, AWrongRedrawFailsTheCheckAtOnceNamingTheEventAndTheShape) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    using Drive = std::function<void(live_program::LiveProgram&)>;
    const auto clickAtCentre = [](unsigned int button) {
        return [button](live_program::LiveProgram& app) {
            app.moveTo(Centre.x, Centre.y);
            app.click(button);
        };
    };
    const auto pressAtCentre = [](scene_model::GlutButton button) {
        return "after the press of button " + std::to_string(live_program::xButton(button)) + " (" +
               scene_model::buttonName(button) + ") at (" + number(Centre.x) + "," +
               number(Centre.y) + "), which ";
    };
    const unsigned char key = scene_model::ColourKeys.front().key;
    struct Case {
        const char* fault;
        Drive drive;
        std::vector<std::string> firstLine;  // what it says, in this order
    };
    const Case cases[] = {
        {"yellow-key",
         [](live_program::LiveProgram& app) {
             app.typeKey(XStringToKeysym(std::string(1, static_cast<char>(key)).c_str()));
         },
         {"after key \"" + std::string(1, static_cast<char>(key)) + "\"",
          "the window shows a yellow (255,255,0) square",
          "the colour: the keys of src/input/keyboard.cpp"}},
        // The button that tilts now does nothing: the picture stays as it was, and is final
        // all the same.
        {"idle-tilts",
         clickAtCentre(Tilts),
         {pressAtCentre(scene_model::TiltButton) +
              "in the model tilts the shape into the diamond: the window shows a ",
          " square", "the shape: the buttons of src/input/mouse.cpp"}},
        {"idle-tilts",
         clickAtCentre(DoesNothing),
         {pressAtCentre(scene_model::IdleButton) +
              "changes nothing in the model: the window shows a ",
          " diamond"}},
        {"crossed",
         clickAtCentre(Tilts),
         {"shape that is neither the square nor the diamond",
          "the outline: src/scene/draw_scene.cpp's vertices"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.fault);
        live_program::LiveProgram app(withFault(each.fault));
        each.drive(app);
        const std::string differs = app.waitForModelPicture();
        const std::string first = differs.substr(0, differs.find('\n'));
        std::size_t at = 0;
        for (const std::string& part : each.firstLine) {
            at = first.find(part, at);
            EXPECT_NE(at, std::string::npos) << "no \"" << part << "\" in order in: " << differs;
        }
    }
}

}  // namespace
