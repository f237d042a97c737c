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
    const DesktopTraits& traits = desktop->traits();
    if (traits.drawsInChildWindow) {
        for (const Window inside : client.children(window)) {
            client.watchInner(inside);
        }
    }

    // The window's size is the program's request, granted as the window maps.
    geometry = client.geometry(window);
    if (geometry.width != StartUpWindow.width || geometry.height != StartUpWindow.height) {
        throw std::runtime_error(
            "the window is " + std::to_string(geometry.width) + " by " +
            std::to_string(geometry.height) + ", the model's " +
            std::to_string(StartUpWindow.width) + " by " + std::to_string(StartUpWindow.height) +
            " (the program's windowWidth and windowHeight, src/app/main.cpp; the model's "
            "StartUpWindow, harness/scene_model/scene_model.h)");
    }

    // Where it goes is known once it maps, and where a window manager frames it, once the
    // window manager has answered a request sent since; but for a window manager that moves
    // the frame later, whose move is waited for.
    expectedOrigin = {StartUpWindow.x, StartUpWindow.y};
    if (traits.framed) {
        std::optional<Extents> extents = traits.knownFrame;
        if (!extents &&
            !xdriver::waitUntil(
                [&] { return (extents = xdriver::frameExtents(client, window)).has_value(); },
                timeout_)) {
            throw std::runtime_error(traits.name + " did not publish the frame around the window");
        }
        frame_ = *extents;
        expectedOrigin = {StartUpWindow.x + frame_.left, StartUpWindow.y + frame_.top};
    }
    const auto placed = [&] {
        geometry = client.geometry(window);
        return geometry.x == expectedOrigin.x && geometry.y == expectedOrigin.y;
    };
    bool placedInTime = true;
    if (!traits.movesAfterMap.empty()) {
        placedInTime = xdriver::waitUntil(placed, timeout_);
    } else if (traits.framed && !traits.knownFrame && traits.noRoundTrip.empty() &&
               !xdriver::waitForWindowManager(client, timeout_)) {
        throw std::runtime_error(traits.name + " answered no request once it framed the window");
    }
    if (!placedInTime || !placed()) {
        throw std::runtime_error(
            "the window's corner is at (" + std::to_string(geometry.x - frame_.left) + "," +
            std::to_string(geometry.y - frame_.top) + ") on the screen" +
            (traits.framed ? " (its frame's)" : "") + ", the model's at (" +
            std::to_string(StartUpWindow.x) + "," + std::to_string(StartUpWindow.y) +
            ") (the program's glutInitWindowPosition, src/app/main.cpp; the model's "
            "StartUpWindow, harness/scene_model/scene_model.h)");
    }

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
        throw std::runtime_error("the first frame is wrong, " + first);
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

namespace {

// What is left of the time until `deadline`, as a wait spends it before the run's factor
// stretches it.
milliseconds leftUntil(xdriver::Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - xdriver::Clock::now());
    return std::max(milliseconds{0},
                    milliseconds{static_cast<milliseconds::rep>(static_cast<double>(left.count()) /
                                                                xdriver::runTimeFactor())});
}

}  // namespace

bool LiveProgram::lookWhenFinal(xdriver::Clock::time_point deadline,
                                const std::function<bool()>& look) {
    const int disturbed = client.disturbances();
    // The frame answering the first exposure may be one the program began before it read the
    // events sent so far. Once it has come, those events are read, and any frame begun later
    // shows them: the one answering the second exposure does.
    for (int exposure = 0; exposure < 2; ++exposure) {
        if (!client.waitForFrame(client.expose(drawable()), leftUntil(deadline))) {
            return false;
        }
    }
    return look() || client.disturbances() == disturbed;
}

std::string LiveProgram::waitForModelPicture(std::optional<milliseconds> timeout) {
    const auto deadline = xdriver::Clock::now() + xdriver::stretched(timeout.value_or(timeout_));
    std::optional<xdriver::Image> image;
    int framesSeen = 0;
    bool matched = false;
    const auto look = [&] {
        framesSeen = client.framesDrawn();
        image = capture();
        matched = image && matchesModel(*image, model);
        return matched;
    };
    look();
    // Nothing of the program's is there: its first frame, or the redraw of what another window
    // left, may still come.
    if (!matched && image && !showsBackground(*image) &&
        client.waitForFrame(framesSeen, leftUntil(deadline))) {
        look();
    }
    bool final = matched;
    if (!matched && image) {
        final = lookWhenFinal(deadline, look);
    }
    if (!matched && !final) {
        // Read again once the window is drawn again, or after a moment where a platform draws
        // without the server reporting it.
        xdriver::waitUntil(
            [&] {
                damageReports();
                return look();
            },
            leftUntil(deadline), client.pace(milliseconds{50}));
    }
    if (matched) {
        sinceMatch_.clear();
        differedAfter_.reset();
        return {};
    }
    std::string difference = image ? shapeDifference(*image, model) : "the window cannot be read";
    const std::string when = differedAfter_ ? "after " + *differedAfter_
                             : sinceMatch_.empty()
                                 ? std::string("with no input yet")
                                 : "since " + sinceMatch_.front() + " (the first of " +
                                       std::to_string(sinceMatch_.size()) +
                                       " events since it last matched)";
    if (image) {
        difference += keepPictures(*image);
    }
    return when + ": " + difference +
           (final ? ""
                  : "\n  (the picture was not known to be final: looked at until the deadline)");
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
