#include "window_figures.h"

#include <X11/keysym.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "desktop.h"
#include "proc_files.h"
#include "program_under_test.h"
#include "scene_picture.h"
#include "window_probe.h"
#include "xtest_input.h"

namespace bench {

namespace {

using xdriver::Clock;
using xdriver::milliseconds;

constexpr milliseconds FineInterval{1};
constexpr const char* Title = live_program::StartUpWindow.title;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

bool showsModel(const xdriver::XClient& client, Window window,
                const live_program::SceneModel& model) {
    const auto image = xdriver::capture(client.display(), window);
    return image && live_program::differences(*image, model).empty();
}

}  // namespace

WindowFigures::WindowFigures(std::string programPath, std::string floorPath)
    : programPath_(std::move(programPath)),
      floorPath_(std::move(floorPath)),
      server_(live_program::ScreenSize),
      client_(server_.displayName()) {}

const std::string& WindowFigures::pathOf(Subject subject) const {
    return subject == Subject::Program ? programPath_ : floorPath_;
}

// A window of the last run may outlive its process by a moment; the next run must not find it.
void WindowFigures::waitForNoWindow() {
    if (!xdriver::waitUntil([&] { return !client_.findWindow(Title, milliseconds{0}); })) {
        throw std::runtime_error("the last run's window is still there");
    }
}

double WindowFigures::startUpMs(Subject subject) {
    waitForNoWindow();
    const auto start = Clock::now();
    xdriver::ProgramProcess process({pathOf(subject), {}, server_.displayName(), {}});
    const auto window = client_.findWindow(Title, xdriver::DefaultTimeout, FineInterval);
    if (!window) {
        throw std::runtime_error("no window from " + pathOf(subject));
    }
    const live_program::SceneModel first;
    if (!xdriver::waitUntil([&] { return showsModel(client_, *window, first); },
                            xdriver::DefaultTimeout, xdriver::Pace{FineInterval})) {
        throw std::runtime_error("no correct first frame from " + pathOf(subject));
    }
    return msBetween(start, Clock::now());
}

SessionFigures WindowFigures::session(Subject subject, int keyPresses, int dragMotions) {
    waitForNoWindow();
    xdriver::ProgramProcess process({pathOf(subject), {}, server_.displayName(), {}});
    const auto found = client_.findWindow(Title);
    if (!found) {
        throw std::runtime_error("no window from " + pathOf(subject));
    }
    const Window window = *found;
    live_program::SceneModel model;
    if (!xdriver::waitUntil([&] { return showsModel(client_, window, model); })) {
        throw std::runtime_error("no correct first frame from " + pathOf(subject));
    }
    SessionFigures run;

    // Idle: nothing registered should wake the program once its first frame is out.
    const long ticksBefore = xdriver::processCpuTicks(process.pid());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    run.idleTicks = xdriver::processCpuTicks(process.pid()) - ticksBefore;

    client_.focus(window);
    client_.watchWindow(window);

    // Key to pixel: "g" and "r" by turns, so that every press changes the square's colour.
    for (int press = 0; press < keyPresses; ++press) {
        const bool green = press % 2 == 0;
        const KeySym key = green ? XK_g : XK_r;
        model.key(green ? 'g' : 'r');
        const int seen = client_.damageReports();
        const auto sent = Clock::now();
        xdriver::fakeKey(client_, key, true);
        const auto drawn = client_.waitForDamage(seen, xdriver::DefaultTimeout);
        xdriver::fakeKey(client_, key, false);
        if (!drawn || !xdriver::waitUntil([&] { return showsModel(client_, window, model); })) {
            throw std::runtime_error("key press not shown by " + pathOf(subject));
        }
        run.keyLatencyMs.push_back(msBetween(sent, *drawn));
    }

    // Drag: grab the square at its middle, then motions as fast as XTEST takes them around a
    // circle. Every step moves at least a pixel, so every one is an event.
    const xdriver::Geometry at = client_.geometry(window);
    int seen = client_.damageReports();
    const scene_model::Corner grab = scene_model::StartSquare.at(0.5, 0.5);
    xdriver::fakeMotion(client_, at.x + grab.x, at.y + grab.y);
    const unsigned int drags = live_program::xButton(scene_model::DragButton);
    xdriver::fakeButton(client_, drags, true);
    if (!client_.waitForDamage(seen, xdriver::DefaultTimeout)) {
        throw std::runtime_error("the press that starts the drag not drawn by " + pathOf(subject));
    }
    live_program::SceneModel dragged = model;
    dragged.button(scene_model::DragButton, true, grab.x, grab.y);
    // Around the window's middle, a third of its height away.
    const scene_model::Corner middle = scene_model::windowAt(0.5, 0.5);
    const double radius = live_program::StartUpWindow.height / 3.0;
    constexpr double Pi = 3.14159265358979323846;
    for (int step = 0; step < dragMotions; ++step) {
        const double angle = 2.5 * Pi * step / dragMotions;
        const int x = middle.x + static_cast<int>(std::lround(radius * std::cos(angle)));
        const int y = middle.y + static_cast<int>(std::lround(radius * std::sin(angle)));
        xdriver::fakeMotion(client_, at.x + x, at.y + y);
        dragged.motion(x, y);
    }
    const auto lastMotion = Clock::now();
    // The last frame: the one after which nothing more is drawn for a quarter of a second.
    auto lastFrame = lastMotion;
    for (seen = client_.damageReports();; seen = client_.damageReports()) {
        const auto frame = client_.waitForDamage(seen, milliseconds{250});
        if (!frame) {
            break;
        }
        lastFrame = *frame;
    }
    run.dragSettleMs = msBetween(lastMotion, lastFrame);
    // The floor does not drag: its square must still be where it started.
    run.dragExact = showsModel(client_, window, subject == Subject::Program ? dragged : model);
    xdriver::fakeButton(client_, drags, false);

    run.peakResidentKiB = xdriver::processStatusKiB(process.pid(), "VmHWM").value_or(-1);
    return run;
}

}  // namespace bench
