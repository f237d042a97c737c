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

TEST(FinalPicture, AWindowOfAnotherSizeOrPlaceFailsTheStartBeforeAnyPicture) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    const std::pair<const char*, const char*> cases[] = {
        {"size", "the window is 640 by 480, the model's 400 by 300"},
        {"place", "the window's corner is at (60,100) on the screen, the model's at (50,100)"},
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
    struct Case {
        const char* fault;
        Drive drive;
        std::vector<const char*> firstLine;  // what it says, in this order
    };
    const Case cases[] = {
        {"yellow-g",
         [](live_program::LiveProgram& app) { app.typeKey(XK_g); },
         {"after key \"g\" (key code ",
          "), which in the model colours the shape (0,255,0): the "
          "window shows a yellow (255,255,0) square",
          "the colour: the keys of "
          "src/input/keyboard.cpp"}},
        // The right button now does nothing: the picture stays as it was, and is final all the
        // same.
        {"middle-tilts",
         clickAtCentre(Button3),
         {"after the press of button 3 (right) at (75,75), which in the model tilts the shape "
          "into the diamond: the window shows a red (255,0,0) square",
          "the shape: the buttons of src/input/mouse.cpp"}},
        {"middle-tilts",
         clickAtCentre(Button2),
         {"after the press of button 2 (middle) at (75,75), which changes nothing in the model: "
          "the window shows a red (255,0,0) diamond"}},
        {"crossed",
         clickAtCentre(Button3),
         {"the window shows a red (255,0,0) shape that is neither the square nor the diamond",
          "the outline: src/scene/draw_scene.cpp's vertices"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.fault);
        live_program::LiveProgram app(withFault(each.fault));
        each.drive(app);
        const std::string differs = app.waitForModelPicture();
        const std::string first = differs.substr(0, differs.find('\n'));
        std::size_t at = 0;
        for (const char* part : each.firstLine) {
            at = first.find(part, at);
            EXPECT_NE(at, std::string::npos) << "no \"" << part << "\" in order in: " << differs;
        }
    }
}

}  // namespace
