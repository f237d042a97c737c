// The display stacks that desktops.ini's "start" names: Xvfb alone (bare), the same reached
// over TCP (tcp), an X window manager on Xvfb (window-manager: openbox, ...), weston with
// Xwayland in an Xvfb (weston). Each starts on free displays, stops by pid, and has every
// wait watch its helpers.
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "desktop.h"
#include "environment.h"
#include "evidence.h"
#include "files.h"
#include "proc_files.h"
#include "process.h"
#include "window_manager.h"
#include "xtest_input.h"
#include "xvfb_server.h"

namespace live_program {

using xdriver::HelperProcess;
using xdriver::TempFolder;
using xdriver::XClient;
using xdriver::XvfbServer;

namespace {

constexpr milliseconds StartTimeout{20000};

std::string configFile(const char* name) {
    return std::string(RECT_DESKTOP_CONFIG_DIR) + "/" + name;
}

// Xvfb alone: no window manager, so nothing frames, places or focuses the window. Over TCP,
// the program is a client as on a remote display; the tests' own connections, and with them
// the input, stay on the local socket.
class BareDesktop : public Desktop {
  public:
    explicit BareDesktop(const DesktopTraits& traits,
                         XvfbServer::Listen listen = XvfbServer::Listen::LocalOnly)
        : Desktop(traits), log_(logName("Xvfb")), server_(ScreenSize, listen, log_.path()) {
        server_.watch("the desktop's X server");
        programDisplay_ =
            (listen == XvfbServer::Listen::AlsoTcp ? "127.0.0.1" : "") + server_.displayName();
        inputDisplay_ = server_.displayName();
    }
    bool killProgramServer() override {
        server_.kill();
        return true;
    }
    std::vector<pid_t> processes() override {
        if (auto* server = server_.process()) {
            return {server->pid()};
        }
        return {};
    }

  private:
    LogFile log_;
    XvfbServer server_;
};

// The first lines of a helper's log, which say why it failed where it did.
std::string openingLines(const std::string& logPath) {
    constexpr std::size_t Shown = 8;
    const std::string log = xdriver::readFile(logPath);
    std::size_t end = 0;
    for (std::size_t line = 0; line < Shown && end != std::string::npos; ++line) {
        end = log.find('\n', end == 0 ? 0 : end + 1);
    }
    return (end == std::string::npos ? log : log.substr(0, end) + "\n  ...") +
           " (the whole log: " + logPath + ")";
}

// An X window manager on Xvfb, as its entry of desktops.ini starts it: its command, with a
// configuration of the tests' own and a home of its own, into which the files it reads there
// are copied before it starts. It is ready once it names its check window on the root (EWMH) and
// has framed a window of the tests' and published that frame.
class WindowManagerDesktop : public Desktop {
  public:
    explicit WindowManagerDesktop(const DesktopTraits& traits)
        : Desktop(traits),
          serverLog_(logName("Xvfb")),
          server_(ScreenSize, XvfbServer::Listen::LocalOnly, serverLog_.path()),
          home_(("rect-" + name()).c_str()),
          log_(logName(name())) {
        server_.watch("the desktop's X server");
        programDisplay_ = server_.displayName();
        inputDisplay_ = server_.displayName();
        for (const auto& [file, place] : traits.homeFiles) {
            const std::filesystem::path to = home_.path() + "/" + place;
            std::filesystem::create_directories(to.parent_path());
            std::filesystem::copy_file(file, to);
        }
        startWindowManager({});
    }

    // The window manager ends with it.
    bool killProgramServer() override {
        if (windowManager_) {
            windowManager_->process().unwatch();
        }
        server_.kill();
        return true;
    }
    std::vector<pid_t> processes() override {
        std::vector<pid_t> own;
        if (auto* server = server_.process()) {
            own.push_back(server->pid());
        }
        if (windowManager_) {
            own.push_back(windowManager_->pid());
        }
        return own;
    }

    void changeWindowManager(WindowManagerChange change) override {
        switch (change) {
            case WindowManagerChange::Replaced: {
                // The new one takes the screen over and the old one leaves by itself. Until
                // it has left, the old one still answers requests: only the new one's answer
                // tells that it has framed and placed the windows.
                auto old = std::move(windowManager_);
                old->process().unwatch();
                startWindowManager(traits().replaceWith, [&] {
                    if (!xdriver::waitUntil([&] { return !old->running(); }, StartTimeout)) {
                        throw std::runtime_error("the replaced " + name() + " did not leave");
                    }
                });
                break;
            }
            case WindowManagerChange::Killed: {
                windowManager_->process().kill();
                windowManager_.reset();
                XClient client(server_.displayName());
                if (!xdriver::waitUntil([&] { return !xdriver::windowManagerRunning(client); },
                                        StartTimeout)) {
                    throw std::runtime_error("a killed " + name() +
                                             " still names itself the screen's window manager");
                }
                break;
            }
            case WindowManagerChange::Restarted:
                startWindowManager({});
                break;
        }
    }

  private:
    const std::string& name() const { return traits().windowManager.front(); }

    void startWindowManager(
        const std::vector<std::string>& options,
        const std::function<void()>& beforeItAnswers = [] {}) {
        std::vector<std::string> words = traits().windowManager;
        words.insert(words.end(), options.begin(), options.end());
        windowManager_ = std::make_unique<HelperProcess>(
            words,
            xdriver::environmentWith({"DISPLAY=" + server_.displayName(), "HOME=" + home_.path(),
                                      "XDG_CONFIG_HOME=" + home_.path(),
                                      "XDG_CACHE_HOME=" + home_.path()}),
            log_.path());
        windowManager_->watch("the desktop's window manager");
        beforeItAnswers();
        // An EWMH window manager names its check window on the root once it manages the screen.
        XClient client(server_.displayName());
        if (!xdriver::waitUntil([&] { return xdriver::windowManagerRunning(client); },
                                StartTimeout)) {
            throw std::runtime_error(name() + " did not take the screen (is it installed?): " +
                                     openingLines(log_.path()));
        }
        // It names that window as soon as it has the screen, before it has read its
        // configuration and framed and placed the windows it finds there: a window mapped
        // meanwhile may not be framed until something else reaches it, and one it found may
        // still move. Once it has framed a window of the tests' that maps after it started, it
        // has done all that.
        if (!xdriver::waitForWindowManagerToFrame(client, StartTimeout)) {
            throw std::runtime_error(
                name() + " took the screen but frames no window: " + openingLines(log_.path()));
        }
    }

    LogFile serverLog_;
    XvfbServer server_;
    TempFolder home_;
    LogFile log_;
    std::unique_ptr<HelperProcess> windowManager_;
};

// Weston 10 with Xwayland, drawing into a window of an Xvfb through its x11 back end. The
// program is an X client of Xwayland; the tests' input goes to the outer Xvfb and reaches it
// through weston's seat, as a person's would.
class WestonDesktop : public Desktop {
  public:
    explicit WestonDesktop(const DesktopTraits& traits)
        : Desktop(traits),
          outerLog_(logName("Xvfb")),
          outer_(ScreenSize, XvfbServer::Listen::LocalOnly, outerLog_.path()),
          runtime_("rect-weston"),
          log_(logName("weston")),
          weston_({"weston", "--config=" + configFile("weston.ini"), "--backend=x11-backend.so",
                   "--xwayland", "--use-pixman", "--idle-time=0",
                   "--width=" + std::to_string(ScreenSize.width),
                   "--height=" + std::to_string(ScreenSize.height), "--log=" + log_.path()},
                  xdriver::environmentWith({"DISPLAY=" + outer_.displayName(),
                                            "XDG_RUNTIME_DIR=" + runtime_.path(),
                                            "WAYLAND_DISPLAY=", "WAYLAND_SOCKET="}),
                  "/dev/null") {
        outer_.watch("the desktop's outer X server");
        weston_.watch("the desktop's compositor", log_.path());
        inputDisplay_ = outer_.displayName();
        const std::string listening = "xserver listening on display ";
        std::string log;
        if (!xdriver::waitUntil(
                [&] {
                    log = xdriver::readFile(log_.path());
                    return log.find(listening) != std::string::npos;
                },
                StartTimeout)) {
            throw std::runtime_error(
                "weston did not start Xwayland (are the weston and xwayland packages "
                "installed?): " +
                log);
        }
        const auto start = log.find(listening) + listening.size();
        programDisplay_ = log.substr(start, log.find_first_of(" \n", start) - start);

        XClient input(inputDisplay_);
        const auto output = outputWindow(input);
        if (!output) {
            throw std::runtime_error("weston's output window did not appear: " +
                                     xdriver::readFile(log_.path()));
        }
        const xdriver::Geometry screen = input.geometry(*output);
        inputOffset_ = {screen.x, screen.y};
        // Weston learns where the pointer is only when it moves over its window: a move to the
        // corner lines its pointer up with the X server's.
        xdriver::fakeMotion(input, screen.x, screen.y);
    }

    // Xwayland, which weston started for its X clients.
    bool killProgramServer() override {
        for (const pid_t pid : xdriver::childrenNamed(weston_.pid(), "Xwayland")) {
            kill(pid, SIGKILL);
        }
        return false;
    }
    std::vector<pid_t> processes() override {
        std::vector<pid_t> own = xdriver::childrenNamed(weston_.pid(), "Xwayland");
        if (auto* outer = outer_.process()) {
            own.insert(own.begin(), outer->pid());
        }
        own.insert(own.begin() + 1, weston_.pid());
        return own;
    }

  private:
    // The one window on the outer server, once weston has mapped it.
    static std::optional<Window> outputWindow(XClient& input) {
        std::optional<Window> found;
        const bool mapped = xdriver::waitUntil(
            [&] {
                const auto windows = input.children(input.root());
                const auto viewable = std::find_if(windows.begin(), windows.end(),
                                                   [&](Window w) { return input.isViewable(w); });
                if (viewable != windows.end()) {
                    found = *viewable;
                }
                return found.has_value();
            },
            StartTimeout);
        return mapped ? found : std::nullopt;
    }

    LogFile outerLog_;
    XvfbServer outer_;
    TempFolder runtime_;
    LogFile log_;
    HelperProcess weston_;
};

}  // namespace

std::unique_ptr<Desktop> Desktop::start() {
    const DesktopTraits& wanted = chosen();
    if (wanted.kind == "bare") {
        return std::make_unique<BareDesktop>(wanted);
    }
    if (wanted.kind == "tcp") {
        return std::make_unique<BareDesktop>(wanted, XvfbServer::Listen::AlsoTcp);
    }
    if (wanted.kind == "window-manager") {
        return std::make_unique<WindowManagerDesktop>(wanted);
    }
    if (wanted.kind == "weston") {
        return std::make_unique<WestonDesktop>(wanted);
    }
    throw std::runtime_error("desktops.ini, [" + wanted.name + "]: no display stack called " +
                             wanted.kind +
                             " (the stacks are bare, tcp, window-manager and weston, the classes "
                             "of harness/live_program/display_stacks.cpp)");
}

}  // namespace live_program
