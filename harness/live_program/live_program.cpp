#include "live_program.h"

#include <algorithm>
#include <stdexcept>

#include "evidence.h"
#include "files.h"
#include "png_file.h"
#include "proc_files.h"
#include "window_manager.h"
#include "xtest_input.h"

namespace live_program {

namespace {

xdriver::ProgramProcess::Options commandFor(const LaunchOptions& options, const Desktop& desktop) {
    std::vector<std::string> launchers = options.launcher;
    launchers.insert(launchers.end(), desktop.traits().launcher.begin(),
                     desktop.traits().launcher.end());
    std::vector<std::string> words = programCommand(launchers, options.args);
    std::string executable = words.front();
    words.erase(words.begin());
    return {executable, words, desktop.programDisplay(), desktop.traits().platformProcesses};
}

}  // namespace

std::optional<std::string> missingPiece() {
    const DesktopTraits& desktop = Desktop::chosen();
    if (auto why = desktop.unavailableHere()) {
        return why;
    }
    std::vector<std::string> commands = desktop.needs;
    commands.insert(commands.end(), desktop.launcher.begin(), desktop.launcher.end());
    const auto absent = std::find_if_not(commands.begin(), commands.end(), xdriver::isInstalled);
    if (absent != commands.end()) {
        return *absent + " is not installed (./test.sh installs it)";
    }
    if (const auto& system = systemUnderTest();
        system && !system->root.empty() && !xdriver::isInstalled(RECT_ROOTS_SCRIPT)) {
        return "no " + std::string(RECT_ROOTS_SCRIPT) + " to run the program in " + system->name +
               "'s root";
    }
    const std::string program = programFileHere();
    if (!xdriver::isInstalled(program)) {
        return "no program at " + program + " (" + desktop.programBuiltBy + " builds it)";
    }
    return std::nullopt;
}

LiveProgram::LiveProgram(const LaunchOptions& options)
    : desktop(options.desktop ? options.desktop : Desktop::start()),
      program(commandFor(options, *desktop)),
      client(desktop->programDisplay()),
      input(desktop->inputDisplay()),
      timeout_(programTime(options.timeout)) {
    program.watch("the program");
    try {
        waitForStart(options);
    } catch (const xdriver::EndedEarly& ended) {
        throw xdriver::EndedEarly("before its window was ready on " + desktop->traits().name +
                                  ": " + ended.what());
    }
}

void LiveProgram::waitForStart(const LaunchOptions& options) {
    // Starting, which ends with the first frame, may take longer than any later step on a slow
    // desktop.
    const milliseconds startTimeout =
        programTime(std::max({options.timeout, desktop->traits().startTimeout,
                              options.startTimeout.value_or(options.timeout)}));
    const auto found = client.findWindow(StartUpWindow.title, startTimeout,
                                         xdriver::DefaultPollInterval, options.otherWindows);
    if (!found) {
        // Whether it waits for a window manager to map it, and what each process is doing,
        // tell a slow start from a stuck one; the titles there, a title the model does not
        // expect.
        std::string titles;
        for (const std::string& each : client.titles()) {
            titles += (titles.empty() ? "\"" : ", \"") + each + "\"";
        }
        throw std::runtime_error(
            "the program's window did not appear on " + desktop->traits().name + " (" +
            (client.hasWindowTitled(StartUpWindow.title)
                 ? "it is there, but not mapped"
                 : "no window is titled \"" + std::string(StartUpWindow.title) +
                       "\" as the model's window is; the titles there: " +
                       (titles.empty() ? "none" : titles)) +
            "); the program's processes: " + xdriver::describeProcesses(program.processesLeft()) +
            "; the desktop's: " + xdriver::describeProcesses(desktop->processes()) +
            "; the program's stderr: " + program.standardError());
    }
    window = *found;
    client.watchWindow(window);

    // A window manager may place the frame a moment after the window maps (weston does):
    // wait until the window is where it belongs, or the time is up.
    const DesktopTraits& traits = desktop->traits();
    expectedOrigin = {StartUpWindow.x, StartUpWindow.y};
    if (traits.framed) {
        std::optional<Extents> extents = traits.knownFrame;
        if (!extents) {
            xdriver::waitUntil(
                [&] { return (extents = xdriver::frameExtents(client, window)).has_value(); },
                timeout_);
        }
        frame_ = extents.value_or(Extents{});
        expectedOrigin = {StartUpWindow.x + frame_.left, StartUpWindow.y + frame_.top};
    }
    xdriver::waitUntil(
        [&] {
            geometry = client.geometry(window);
            return geometry.x == expectedOrigin.x && geometry.y == expectedOrigin.y;
        },
        timeout_);

    if (traits.focusesOnMap) {
        if (!windowManager.waitForFocus()) {
            throw std::runtime_error(traits.name + " did not focus the new window");
        }
    } else {
        client.focus(window);
    }
    // Park the pointer off the window, where it reaches no handler.
    const Point corner = desktop->toInput({0, 0});
    xdriver::fakeMotion(input, corner.x, corner.y);
    pointerX_ = -geometry.x;
    pointerY_ = -geometry.y;
    const std::string first = waitForModelPicture(startTimeout);
    if (!first.empty()) {
        throw std::runtime_error("the first frame is wrong: " + first);
    }
}

Window LiveProgram::drawable() {
    if (desktop->traits().drawsInChildWindow) {
        const auto inside = client.children(window);
        return inside.empty() ? window : inside.front();
    }
    return window;
}

std::optional<xdriver::Image> LiveProgram::capture() const {
    return xdriver::capture(client.display(), window);
}

void LiveProgram::refreshGeometry() {
    const xdriver::Geometry before = geometry;
    geometry = client.geometry(window);
    pointerX_ += before.x - geometry.x;
    pointerY_ += before.y - geometry.y;
}

std::vector<pid_t> LiveProgram::processesLeft() const {
    return program.processesLeft();
}

void LiveProgram::killServer() {
    program.unwatch();
    const bool inputGone = desktop->killProgramServer();
    client.abandon();
    if (inputGone) {
        input.abandon();
    }
}

std::string LiveProgram::waitForModelPicture(std::optional<milliseconds> timeout) {
    std::string difference;
    std::optional<xdriver::Image> image;
    // Read again once the window is drawn again, or after a moment where a platform draws
    // without the server reporting it (wine draws into a child window of its own).
    xdriver::waitUntil(
        [&] {
            damageReports();
            image = capture();
            difference = image ? differences(*image, model) : "the window cannot be read";
            return difference.empty();
        },
        timeout.value_or(timeout_), client.pace(milliseconds{50}));
    if (!difference.empty() && image) {
        difference += keepPictures(*image);
    }
    return difference;
}

// The window as it was, the picture expected and their difference, among the test's
// evidence; what to add to the account of the difference.
std::string LiveProgram::keepPictures(const xdriver::Image& image) const {
    const std::string stem = "picture-" + std::to_string(evidence::nextNumber()) + "-";
    const auto actual = evidence::newFile(stem + "window.png");
    if (!actual) {
        return {};
    }
    const PictureEvidence pictures = pictureEvidence(image, model);
    const std::string expected = *evidence::newFile(stem + "expected.png");
    const std::string difference = *evidence::newFile(stem + "difference.png");
    xdriver::writePng(image, *actual);
    xdriver::writePng(pictures.expected, expected);
    xdriver::writePng(pictures.difference, difference);
    return "\n  the window: " + *actual + "\n  expected:   " + expected +
           "\n  difference: " + difference + " (magenta where it differs)";
}

}  // namespace live_program
