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
        std::optional<Extents> frame = traits.knownFrame;
        if (!frame) {
            xdriver::waitUntil(
                [&] { return (frame = xdriver::frameExtents(client, window)).has_value(); },
                timeout_);
        }
        frame_ = frame.value_or(Extents{});
        expectedOrigin = {StartUpWindow.x + frame_.left, StartUpWindow.y + frame_.top};
    }
    xdriver::waitUntil(
        [&] {
            geometry = client.geometry(window);
            return geometry.x == expectedOrigin.x && geometry.y == expectedOrigin.y;
        },
        timeout_);

    if (traits.focusesOnMap) {
        if (!waitForFocus()) {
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

bool LiveProgram::waitForFocus() {
    return xdriver::waitUntil([&] { return client.focusedWindow() == window; }, timeout_);
}

void LiveProgram::activate() {
    const DesktopTraits& traits = desktop->traits();
    // A click gives the focus only while the window manager that would give it runs.
    const bool clickFocuses =
        traits.can(Ability::FocusOnClick) && xdriver::windowManagerRunning(client);
    const bool clicks = clickFocuses || traits.activatesOnClickInside;
    // As a person clicks again when a click fell before a window manager that has just taken
    // the screen was ready for it, and at last picks the window from the taskbar.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Where the platform's own activation decides (wine), the X focus does not tell
        // whether the window is active: it is clicked at least once.
        const bool mustClick = traits.activatesOnClickInside && attempt == 0;
        if (client.focusedWindow() == window && !mustClick) {
            break;
        }
        if (!clickFocuses) {
            client.focus(window);
        }
        if (clickFocuses && attempt == 2) {
            xdriver::requestActivate(client, window);
        } else if (clicks) {
            // In the corner, where no shape starts a drag, so the model is the same whether
            // the program sees the click or not. Unpaced where a window manager focuses, since
            // one that has just taken the screen may keep the release to itself; paced where
            // the platform activates, whose redraws tell that it has taken the click.
            const bool paced = paced_;
            paced_ = paced && !clickFocuses;
            moveTo(geometry.width - 1, geometry.height - 1);
            click(Button1);
            paced_ = paced;
            // The window manager holds a click it acts on until it has acted, and hands it on.
            if (clickFocuses) {
                xdriver::waitForWindowManager(client, timeout_);
            }
        }
        xdriver::waitUntil([&] { return client.focusedWindow() == window; }, timeout_ / 3);
    }
    if (client.focusedWindow() != window) {
        throw std::runtime_error("the window did not take the focus on " + traits.name);
    }
}

void LiveProgram::moveWindowBy(int dx, int dy) {
    const xdriver::Geometry before = geometry;
    const auto arrived = [&](milliseconds within) {
        return xdriver::waitUntil(
            [&] {
                const xdriver::Geometry now = client.geometry(window);
                return now.x == before.x + dx && now.y == before.y + dy;
            },
            within);
    };
    bool moved = false;
    if (desktop->traits().titleBar) {
        // As a person drags again when the window manager missed the first grab.
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            refreshGeometry();
            const Point grip{geometry.width / 2, -frame_.top / 2};
            moveTo(grip.x, grip.y);
            press(Button1);
            // A window manager begins the move once it has read the press (weston's, an X
            // client of its own, some time after the server delivers it), which no event
            // tells: the pointer goes on a pixel at a time until the window follows it. From
            // then on the window keeps its offset to the pointer, so the rest of the way is
            // measured from where the window is.
            const xdriver::Geometry start = client.geometry(window);
            for (int nudge = 0; nudge < 10; ++nudge) {
                moveTo(pointerX_ + 1, pointerY_);
                if (xdriver::waitUntil([&] { return client.geometry(window).x != start.x; },
                                       milliseconds{100})) {
                    break;
                }
            }
            const xdriver::Geometry now = client.geometry(window);
            glide(pointerX_ + before.x + dx - now.x, pointerY_ + before.y + dy - now.y, 8);
            release(Button1);
            moved = arrived(timeout_ / 3);
        }
    } else {
        xdriver::requestMoveBy(client, window, dx, dy);
        moved = arrived(timeout_);
    }
    refreshGeometry();
    if (!moved) {
        throw std::runtime_error("the window was not moved by " + std::to_string(dx) + "," +
                                 std::to_string(dy) + ": it is at " + std::to_string(geometry.x) +
                                 "," + std::to_string(geometry.y) + ", from " +
                                 std::to_string(before.x) + "," + std::to_string(before.y));
    }
}

void LiveProgram::waitForWindowToSettle() {
    // A window manager that has just taken the screen has framed the window once it is no
    // longer the root's child; one that has gone leaves it there.
    const bool framed = desktop->traits().framed && xdriver::windowManagerRunning(client);
    xdriver::Geometry last{-1, -1, -1, -1};
    xdriver::waitUntil(
        [&] {
            const xdriver::Geometry now = client.geometry(window);
            const bool still = client.isViewable(window) && now.x == last.x && now.y == last.y &&
                               now.width == last.width && now.height == last.height &&
                               (client.parent(window) != client.root()) == framed;
            last = now;
            return still;
        },
        timeout_, xdriver::Pace{milliseconds{100}});
    refreshGeometry();
}

void LiveProgram::refreshGeometry() {
    const xdriver::Geometry before = geometry;
    geometry = client.geometry(window);
    pointerX_ += before.x - geometry.x;
    pointerY_ += before.y - geometry.y;
}

bool LiveProgram::resize(int width, int height) {
    const bool granted = xdriver::resizeWindow(client, window, width, height, timeout_);
    geometry = client.geometry(window);
    return granted;
}

void LiveProgram::close(CloseWay way) {
    program.unwatch();
    switch (way) {
        case CloseWay::DeleteMessage:
            xdriver::sendDeleteWindow(client, window);
            break;
        case CloseWay::TaskbarRequest:
            xdriver::requestClose(client, window);
            break;
        case CloseWay::CloseButton: {
            const Point button = desktop->traits().closeButton;
            moveTo(geometry.width + button.x, button.y);
            click(Button1);
            break;
        }
    }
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
