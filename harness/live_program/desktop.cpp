#include "desktop.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "evidence.h"
#include "table_file.h"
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

// Desktops started so far, to tell their logs apart where no test keeps them.
int desktopsStarted = 0;

// Xvfb alone: no window manager, so nothing frames, places or focuses the window. Over TCP,
// the program is a client as on a remote display; the tests' own connections, and with them
// the input, stay on the local socket.
class BareDesktop : public Desktop {
  public:
    explicit BareDesktop(const DesktopTraits& traits,
                         XvfbServer::Listen listen = XvfbServer::Listen::LocalOnly)
        : Desktop(traits), log_(logName("Xvfb")), server_(listen, log_.path()) {
        programDisplay_ =
            (listen == XvfbServer::Listen::AlsoTcp ? "127.0.0.1" : "") + server_.displayName();
        inputDisplay_ = server_.displayName();
    }
    bool killProgramServer() override {
        server_.kill();
        return true;
    }
    std::vector<pid_t> processes() override { return {server_.pid()}; }

  private:
    LogFile log_;
    XvfbServer server_;
};

// Openbox on Xvfb: an EWMH window manager with frames, click-to-focus and new windows
// focused, with a configuration of the tests' own.
class OpenboxDesktop : public Desktop {
  public:
    explicit OpenboxDesktop(const DesktopTraits& traits)
        : Desktop(traits),
          serverLog_(logName("Xvfb")),
          server_(XvfbServer::Listen::LocalOnly, serverLog_.path()),
          home_("rect-openbox"),
          log_(logName("openbox")) {
        programDisplay_ = server_.displayName();
        inputDisplay_ = server_.displayName();
        startOpenbox({});
    }

    bool killProgramServer() override {
        server_.kill();
        return true;
    }
    std::vector<pid_t> processes() override {
        std::vector<pid_t> own{server_.pid()};
        if (openbox_) {
            own.push_back(openbox_->pid());
        }
        return own;
    }

    void changeWindowManager(WindowManagerChange change) override {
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
            log_.path());
        // An EWMH window manager names its check window on the root once it manages the screen.
        XClient client(server_.displayName());
        const bool ready = xdriver::waitUntil(
            [&] { return client.windowManagerRunning() || !openbox_->running(); }, StartTimeout);
        if (!ready || !openbox_->running()) {
            throw std::runtime_error(
                "openbox did not take the screen (is the openbox package installed?): " +
                xdriver::readFile(log_.path()));
        }
        // It names that window as soon as it has the screen, before it has read its
        // configuration and framed and placed the windows it finds there: a window mapped
        // meanwhile may not be framed until something else reaches it, and one it found may
        // still move. Its first answer to a request comes once it has done all that.
        if (!client.waitForWindowManager(StartTimeout)) {
            throw std::runtime_error("openbox took the screen but answers no request: " +
                                     xdriver::readFile(log_.path()));
        }
    }

    LogFile serverLog_;
    XvfbServer server_;
    TempFolder home_;
    LogFile log_;
    std::unique_ptr<HelperProcess> openbox_;
};

// Weston 10 with Xwayland, drawing into a window of an Xvfb through its x11 back end. The
// program is an X client of Xwayland; the tests' input goes to the outer Xvfb and reaches it
// through weston's seat, as a person's would.
class WestonDesktop : public Desktop {
  public:
    explicit WestonDesktop(const DesktopTraits& traits)
        : Desktop(traits),
          outerLog_(logName("Xvfb")),
          outer_(XvfbServer::Listen::LocalOnly, outerLog_.path()),
          runtime_("rect-weston"),
          log_(logName("weston")),
          weston_(
              {"weston", "--config=" + configFile("weston.ini"), "--backend=x11-backend.so",
               "--xwayland", "--use-pixman", "--idle-time=0",
               "--width=" + std::to_string(xdriver::ScreenSize.width),
               "--height=" + std::to_string(xdriver::ScreenSize.height), "--log=" + log_.path()},
              xdriver::environmentWith({"DISPLAY=" + outer_.displayName(),
                                        "XDG_RUNTIME_DIR=" + runtime_.path(),
                                        "WAYLAND_DISPLAY=", "WAYLAND_SOCKET="}),
              "/dev/null") {
        inputDisplay_ = outer_.displayName();
        const std::string listening = "xserver listening on display ";
        std::string log;
        xdriver::waitUntil(
            [&] {
                log = xdriver::readFile(log_.path());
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
                                     xdriver::readFile(log_.path()));
        }
        const xdriver::Geometry screen = input.geometry(*output);
        inputOffset_ = {screen.x, screen.y};
        // Weston learns where the pointer is only when it moves over its window: a move to the
        // corner lines its pointer up with the X server's.
        input.fakeMotion(screen.x, screen.y);
    }

    // Xwayland, which weston started for its X clients.
    bool killProgramServer() override {
        for (const pid_t pid : xdriver::childrenNamed(weston_.pid(), "Xwayland")) {
            xdriver::killAndReap(pid);
        }
        return false;
    }
    std::vector<pid_t> processes() override {
        std::vector<pid_t> own = xdriver::childrenNamed(weston_.pid(), "Xwayland");
        own.insert(own.begin(), {outer_.pid(), weston_.pid()});
        return own;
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

    LogFile outerLog_;
    XvfbServer outer_;
    TempFolder runtime_;
    LogFile log_;
    HelperProcess weston_;
};

// The display stacks desktops.ini's "start" names.
std::unique_ptr<Desktop> startKind(const DesktopTraits& traits) {
    if (traits.kind == "bare") {
        return std::make_unique<BareDesktop>(traits);
    }
    if (traits.kind == "tcp") {
        return std::make_unique<BareDesktop>(traits, XvfbServer::Listen::AlsoTcp);
    }
    if (traits.kind == "openbox") {
        return std::make_unique<OpenboxDesktop>(traits);
    }
    if (traits.kind == "weston") {
        return std::make_unique<WestonDesktop>(traits);
    }
    throw std::runtime_error(traits.name + ": no display stack called " + traits.kind);
}

const std::map<std::string, Ability> AbilityNames = {
    {"iconify", Ability::Iconify},
    {"focus-on-click", Ability::FocusOnClick},
    {"count-frames", Ability::CountFrames},
    {"fail-without-display", Ability::FailWithoutDisplay},
    {"change-window-manager", Ability::ChangeWindowManager},
    {"set-keyboard-layout", Ability::SetKeyboardLayout},
    {"expose-when-uncovered", Ability::ExposeWhenUncovered},
};

const std::map<std::string, CloseWay> CloseWayNames = {
    {"delete-message", CloseWay::DeleteMessage},
    {"taskbar-request", CloseWay::TaskbarRequest},
    {"close-button", CloseWay::CloseButton},
};

// One entry of desktops.ini as the harness uses it. The keys that only ctest and the package
// lists read are passed over; any other unknown key is a mistake in the table.
DesktopTraits traitsOf(const TableEntry& entry) {
    DesktopTraits traits;
    traits.name = entry.name;
    for (const auto& field : entry.fields) {
        const std::string& key = field.first;
        const std::string& value = field.second;
        const auto fault = [&](const std::string& what) {
            std::string message = "desktops.ini, [" + entry.name + "] ";
            message.append(key).append(" = ").append(value).append(": ").append(what);
            return std::runtime_error(message);
        };
        const auto yes = [&] {
            if (value != "yes" && value != "no") {
                throw fault("yes or no");
            }
            return value == "yes";
        };
        const auto numbers = [&](std::size_t count) {
            std::vector<int> result;
            for (const std::string& word : splitWords(value)) {
                try {
                    result.push_back(std::stoi(word));
                } catch (const std::exception&) {
                    throw fault("not a number: " + word);
                }
            }
            if (result.size() != count) {
                throw fault(std::to_string(count) + " numbers");
            }
            return result;
        };
        if (key == "start") {
            traits.kind = value;
        } else if (key == "needs") {
            traits.needs = splitWords(value);
        } else if (key == "launcher") {
            traits.launcher = splitWords(value);
        } else if (key == "built-by") {
            traits.programBuiltBy = value;
        } else if (key == "start-timeout") {
            traits.startTimeout = milliseconds{numbers(1)[0]};
        } else if (key == "frame") {
            traits.framed = true;
            if (value != "ewmh") {
                const auto sides = numbers(4);
                traits.knownFrame = Extents{sides[0], sides[1], sides[2], sides[3]};
            }
        } else if (key == "focuses-on-map") {
            traits.focusesOnMap = yes();
        } else if (key == "title-bar") {
            traits.titleBar = yes();
        } else if (key == "activates-on-click-inside") {
            traits.activatesOnClickInside = yes();
        } else if (key == "wheel-notch-whole-on-press") {
            traits.wheelNotchWholeOnPress = yes();
        } else if (key == "ungrabs-when-it-draws") {
            traits.ungrabsWhenItDraws = yes();
        } else if (key == "draws-in-child-window") {
            traits.drawsInChildWindow = yes();
        } else if (key == "platform-processes") {
            traits.platformProcesses = value;
        } else if (key == "close-ways") {
            for (const std::string& word : splitWords(value)) {
                const auto way = CloseWayNames.find(word);
                if (way == CloseWayNames.end()) {
                    throw fault("no way to close called " + word);
                }
                traits.closeWays.push_back(way->second);
            }
        } else if (key == "close-button") {
            const auto at = numbers(2);
            traits.closeButton = {at[0], at[1]};
        } else if (key == "architectures") {
            traits.architectures = splitWords(value);
        } else if (key == "lacks.architecture") {
            traits.lacksArchitecture = value;
        } else if (key.rfind("lacks.", 0) == 0) {
            const auto ability = AbilityNames.find(key.substr(6));
            if (ability == AbilityNames.end()) {
                throw fault("no ability called " + key.substr(6));
            }
            traits.lacking[ability->second] = value;
        } else if (key != "suites" && key != "labels" && key != "packages" &&
                   key != "environment" && key != "fixture" && key != "timeout") {
            throw fault("no such key");
        }
    }
    if (traits.closeWays.empty()) {
        throw std::runtime_error("desktops.ini, [" + entry.name + "]: no close-ways");
    }
    if (!traits.architectures.empty() && traits.lacksArchitecture.empty()) {
        throw std::runtime_error("desktops.ini, [" + entry.name + "]: no lacks.architecture");
    }
    return traits;
}

const std::vector<DesktopTraits>& allTraits() {
    static const std::vector<DesktopTraits> table = [] {
        const std::vector<TableEntry> entries = readTable(RECT_DESKTOP_TABLE);
        std::vector<DesktopTraits> traits(entries.size());
        std::transform(entries.begin(), entries.end(), traits.begin(), traitsOf);
        return traits;
    }();
    return table;
}

}  // namespace

std::optional<std::string> DesktopTraits::lacks(Ability ability) const {
    const auto found = lacking.find(ability);
    if (found == lacking.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> DesktopTraits::unavailableHere() const {
    if (architectures.empty() || std::find(architectures.begin(), architectures.end(),
                                           RECT_ARCHITECTURE) != architectures.end()) {
        return std::nullopt;
    }
    return lacksArchitecture + " (this machine is " RECT_ARCHITECTURE ")";
}

Desktop::Desktop(const DesktopTraits& traits) : traits_(traits), number_(++desktopsStarted) {
    if (const int inTest = evidence::nextNumber(); inTest != 0) {
        number_ = inTest;
    }
}

std::string Desktop::logName(const std::string& helper) const {
    return "desktop-" + std::to_string(number_) + "-" + helper + ".log";
}

std::unique_ptr<Desktop> Desktop::start() {
    return startKind(chosen());
}

void Desktop::changeWindowManager(WindowManagerChange /*change*/) {
    throw std::logic_error(traits_.name + " cannot change its window manager: " +
                           traits_.lacks(Ability::ChangeWindowManager).value_or("?"));
}

void Desktop::setKeyboardLayout(const std::string& layout, const std::string& variant) {
    if (const auto why = traits_.lacks(Ability::SetKeyboardLayout)) {
        throw std::logic_error(traits_.name + " cannot set a keyboard layout: " + *why);
    }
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
}

void Desktop::logGrabs(XClient& input) {
    xdriver::ProgramProcess setxkbmap({"setxkbmap", {"-option", "grab:debug"}, inputDisplay_});
    setxkbmap.waitForExit();
    for (const KeySym key : std::initializer_list<KeySym>{XK_Control_L, XK_Alt_L, XK_F11}) {
        input.fakeKey(key, true);
    }
    for (const KeySym key : std::initializer_list<KeySym>{XK_F11, XK_Alt_L, XK_Control_L}) {
        input.fakeKey(key, false);
    }
}

const DesktopTraits& Desktop::chosen() {
    const char* variable = std::getenv("RECT_DESKTOP");
    const std::string name = variable != nullptr && *variable != '\0' ? variable : "bare";
    const auto& table = allTraits();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const DesktopTraits& entry) { return entry.name == name; });
    if (found == table.end()) {
        throw std::runtime_error("RECT_DESKTOP names no desktop of desktops.ini: " + name);
    }
    return *found;
}

}  // namespace live_program
