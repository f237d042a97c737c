#include "desktop.h"

#include <X11/Xatom.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "xvfb_server.h"

namespace live {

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
        : Desktop(traits), server_(listen) {
        programDisplay_ =
            (listen == XvfbServer::Listen::AlsoTcp ? "127.0.0.1" : "") + server_.displayName();
        inputDisplay_ = server_.displayName();
    }
    bool killProgramServer() override {
        server_.kill();
        return true;
    }

  private:
    XvfbServer server_;
};

// Openbox on Xvfb: an EWMH window manager with frames, click-to-focus and new windows
// focused, with a configuration of the tests' own.
class OpenboxDesktop : public Desktop {
  public:
    explicit OpenboxDesktop(const DesktopTraits& traits)
        : Desktop(traits), home_("rect-openbox"), log_(xdriver::makeTempFile("rect-openbox-log")) {
        programDisplay_ = server_.displayName();
        inputDisplay_ = server_.displayName();
        startOpenbox({});
    }
    ~OpenboxDesktop() override { unlink(log_.c_str()); }

    bool killProgramServer() override {
        server_.kill();
        return true;
    }

    bool changeWindowManager(WindowManagerChange change) override {
        switch (change) {
            case WindowManagerChange::Replaced: {
                // The new one takes the screen over and the old one leaves by itself.
                auto old = std::move(openbox_);
                startOpenbox({"--replace"});
                xdriver::waitUntil([&] { return !old->running(); }, StartTimeout);
                break;
            }
            case WindowManagerChange::Killed: {
                xdriver::killAndReap(openbox_->pid());
                openbox_.reset();
                XClient client(server_.displayName());
                xdriver::waitUntil([&] { return !client.windowManagerRunning(); }, StartTimeout);
                break;
            }
            case WindowManagerChange::Restarted:
                startOpenbox({});
                break;
        }
        return true;
    }

  private:
    void startOpenbox(const std::vector<std::string>& options) {
        std::vector<std::string> words{"openbox", "--config-file", configFile("openbox.xml")};
        words.insert(words.end(), options.begin(), options.end());
        openbox_ = std::make_unique<HelperProcess>(
            words,
            xdriver::environmentWith({"DISPLAY=" + server_.displayName(),
                                      "XDG_CONFIG_HOME=" + home_.path(),
                                      "XDG_CACHE_HOME=" + home_.path()}),
            log_);
        // An EWMH window manager names its check window on the root once it manages the screen.
        XClient client(server_.displayName());
        const bool ready = xdriver::waitUntil(
            [&] { return client.windowManagerRunning() || !openbox_->running(); }, StartTimeout);
        if (!ready || !openbox_->running()) {
            throw std::runtime_error(
                "openbox did not take the screen (is the openbox package installed?): " +
                xdriver::readFile(log_));
        }
    }

    XvfbServer server_;
    TempFolder home_;
    std::string log_;
    std::unique_ptr<HelperProcess> openbox_;
};

// Weston 10 with Xwayland, drawing into a window of an Xvfb through its x11 back end. The
// program is an X client of Xwayland; the tests' input goes to the outer Xvfb and reaches it
// through weston's seat, as a person's would.
class WestonDesktop : public Desktop {
  public:
    explicit WestonDesktop(const DesktopTraits& traits)
        : Desktop(traits),
          runtime_("rect-weston"),
          log_(runtime_.path() + "/weston.log"),
          weston_({"weston", "--config=" + configFile("weston.ini"), "--backend=x11-backend.so",
                   "--xwayland", "--use-pixman", "--idle-time=0", "--width=1024", "--height=768",
                   "--log=" + log_},
                  xdriver::environmentWith({"DISPLAY=" + outer_.displayName(),
                                            "XDG_RUNTIME_DIR=" + runtime_.path(),
                                            "WAYLAND_DISPLAY=", "WAYLAND_SOCKET="}),
                  "/dev/null") {
        inputDisplay_ = outer_.displayName();
        const std::string listening = "xserver listening on display ";
        std::string log;
        xdriver::waitUntil(
            [&] {
                log = xdriver::readFile(log_);
                return log.find(listening) != std::string::npos || !weston_.running();
            },
            StartTimeout);
        const auto at = log.find(listening);
        if (at == std::string::npos) {
            throw std::runtime_error(
                "weston did not start Xwayland (are the weston and xwayland packages "
                "installed?): " +
                log);
        }
        const auto start = at + listening.size();
        programDisplay_ = log.substr(start, log.find_first_of(" \n", start) - start);

        XClient input(inputDisplay_);
        const auto output = outputWindow(input);
        if (!output) {
            throw std::runtime_error("weston's output window did not appear: " +
                                     xdriver::readFile(log_));
        }
        const xdriver::Geometry screen = input.geometry(*output);
        inputOffset_ = {screen.x, screen.y};
        // Weston learns where the pointer is only when it moves over its window: a move to the
        // corner lines its pointer up with the X server's.
        input.fakeMotion(screen.x, screen.y);
    }

    // Weston reads the keyboard's layout from its own configuration when it starts, and
    // hands it to Xwayland; a layout set on either X server later does not reach it.
    bool setKeyboardLayout(const std::string& /*layout*/, const std::string& /*variant*/) override {
        return false;
    }

    // Xwayland, which weston started for its X clients.
    bool killProgramServer() override {
        for (const pid_t pid : xdriver::childrenNamed(weston_.pid(), "Xwayland")) {
            xdriver::killAndReap(pid);
        }
        return false;
    }

  private:
    // The one window on the outer server, once weston has mapped it.
    static std::optional<Window> outputWindow(XClient& input) {
        std::optional<Window> found;
        xdriver::waitUntil(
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
        return found;
    }

    XvfbServer outer_;
    TempFolder runtime_;
    std::string log_;
    HelperProcess weston_;
};

template <typename Kind>
std::unique_ptr<Desktop> startAs(const DesktopTraits& traits) {
    return std::make_unique<Kind>(traits);
}

// What differs between the desktops, in one table: adding a desktop is adding an entry.
const std::vector<DesktopTraits>& allTraits() {
    static const std::vector<DesktopTraits> table = [] {
        DesktopTraits bare;
        bare.name = "bare";
        bare.start = startAs<BareDesktop>;
        bare.needs = {"Xvfb"};
        bare.closeWays = {CloseWay::DeleteMessage};

        // The program on a display it reaches over TCP, as a remote one (DISPLAY=127.0.0.1:N).
        DesktopTraits tcp = bare;
        tcp.name = "tcp";
        tcp.start = [](const DesktopTraits& traits) -> std::unique_ptr<Desktop> {
            return std::make_unique<BareDesktop>(traits, XvfbServer::Listen::AlsoTcp);
        };
        tcp.countsFrames = false;

        // Openbox's frame is 1, 1, 20 and 5 pixels wide (left, right, top, bottom) in the
        // theme its configuration names, and it says so in _NET_FRAME_EXTENTS.
        DesktopTraits openbox;
        openbox.name = "openbox";
        openbox.start = startAs<OpenboxDesktop>;
        openbox.needs = {"Xvfb", "openbox"};
        openbox.framed = true;
        openbox.focusesOnMap = true;
        openbox.focusesOnClick = true;
        openbox.titleBar = true;
        openbox.iconifies = true;
        openbox.closeWays = {CloseWay::TaskbarRequest, CloseWay::CloseButton};
        openbox.closeButton = {-10, -11};

        // Weston's frame has a 6-pixel border and a 27-pixel title bar, and weston does not
        // publish _NET_FRAME_EXTENTS, nor answer _NET_CLOSE_WINDOW or iconify requests.
        DesktopTraits weston;
        weston.name = "weston";
        weston.start = startAs<WestonDesktop>;
        weston.needs = {"Xvfb", "weston", "Xwayland"};
        weston.framed = true;
        weston.knownFrame = Extents{6, 6, 27, 6};
        weston.focusesOnMap = true;
        weston.focusesOnClick = true;
        weston.titleBar = true;
        weston.exposesWhenUncovered = false;
        weston.wheelNotchWholeOnPress = true;
        weston.closeWays = {CloseWay::CloseButton};
        weston.closeButton = {-15, -14};

        // The Windows program under wine, on Xvfb with no window manager: wine's own frame
        // metrics (a 4-pixel border, a 23-pixel caption) place the client area, and wine
        // creates the prefix's processes at the first start, which takes its time. Wine needs
        // nothing but the X server; its prefix is the test run's (see tests/windows).
        DesktopTraits wine;
        wine.name = "wine";
        wine.start = startAs<BareDesktop>;
        wine.needs = {"Xvfb"};
        wine.programBuiltBy = "./package.sh windows";
        wine.launcher = {"wine"};
        wine.startTimeout = milliseconds{30000};
        wine.failsWithoutDisplay = false;
        wine.framed = true;
        wine.knownFrame = Extents{4, 4, 23, 4};
        wine.wheelNotchWholeOnPress = true;
        wine.drawsInChildWindow = true;
        wine.activatesOnClickInside = true;
        wine.platformProcesses = R"(C:\windows\system32\)";
        wine.closeWays = {CloseWay::DeleteMessage};
        return std::vector<DesktopTraits>{bare, tcp, openbox, weston, wine};
    }();
    return table;
}

}  // namespace

bool Desktop::changeWindowManager(WindowManagerChange /*change*/) {
    return false;
}

bool Desktop::setKeyboardLayout(const std::string& layout, const std::string& variant) {
    std::vector<std::string> args{"-layout", layout};
    if (!variant.empty()) {
        args.insert(args.end(), {"-variant", variant});
    }
    xdriver::ProgramProcess setxkbmap({"setxkbmap", args, inputDisplay_});
    const auto status = setxkbmap.waitForExit();
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        throw std::runtime_error("setxkbmap " + layout + " failed (is x11-xkb-utils installed?): " +
                                 setxkbmap.standardError());
    }
    return true;
}

const DesktopTraits& Desktop::chosen() {
    const char* variable = std::getenv("RECT_DESKTOP");
    const std::string name = variable != nullptr && *variable != '\0' ? variable : "bare";
    const auto& table = allTraits();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const DesktopTraits& entry) { return entry.name == name; });
    if (found == table.end()) {
        throw std::runtime_error("RECT_DESKTOP names no known desktop: " + name);
    }
    return *found;
}

}  // namespace live
