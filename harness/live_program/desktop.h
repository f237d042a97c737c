// The desktops a person runs the program on, as the tests set them up: a bare X server, the
// same reached over TCP as a remote display is, an X11 desktop with a window manager
// (openbox), a Wayland desktop (weston) where the program is a client of Xwayland, and
// Windows, as wine on a bare X server. A Desktop starts its display stack on free displays and
// stops it by pid. What differs between the desktops is stated once, in desktops.ini, as
// answers to the few questions the tests ask; the tests never ask which desktop it is.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "x_client.h"

namespace live_program {

using xdriver::DefaultTimeout;
using xdriver::Extents;
using xdriver::milliseconds;
using xdriver::Point;

class Desktop;

// The ways a person closes the window.
enum class CloseWay {
    DeleteMessage,   // WM_DELETE_WINDOW straight to the program, as a window manager sends it
    TaskbarRequest,  // _NET_CLOSE_WINDOW to the window manager, as a taskbar sends it
    CloseButton,     // a click on the close button of the window manager's frame
};

// What befalls a window manager while the program runs, in the order a test makes it happen.
enum class WindowManagerChange {
    Replaced,   // another takes the screen over (openbox --replace)
    Killed,     // it dies, and the server takes the windows back from its frames
    Restarted,  // it is started again and frames the windows it finds
};

inline const char* describe(CloseWay way) {
    switch (way) {
        case CloseWay::DeleteMessage:
            return "WM_DELETE_WINDOW";
        case CloseWay::TaskbarRequest:
            return "_NET_CLOSE_WINDOW";
        case CloseWay::CloseButton:
            return "the frame's close button";
    }
    return "?";
}

inline const char* describe(WindowManagerChange change) {
    switch (change) {
        case WindowManagerChange::Replaced:
            return "replaced";
        case WindowManagerChange::Killed:
            return "killed";
        case WindowManagerChange::Restarted:
            return "started again";
    }
    return "?";
}

// What a desktop may be unable to do, each with the reason desktops.ini gives.
enum class Ability {
    Iconify,              // iconify and restore the window
    FocusOnClick,         // a press on a window without the focus gives it the focus
    CountFrames,          // each frame reaches the server as one image, one damage report
    FailWithoutDisplay,   // with no display at all, GLUT says so and the program fails
    ChangeWindowManager,  // replace, kill and restart the window manager
    SetKeyboardLayout,    // take the layout set where a person's keys are typed
    ExposeWhenUncovered,  // ask the program to draw again what another window uncovered
};

struct DesktopTraits {
    std::string name;  // as RECT_DESKTOP names it, and in messages
    std::string kind;  // which display stack starts (desktops.ini's "start")
    // The commands the display stack runs, so that a missing one is named before it fails.
    std::vector<std::string> needs;
    // A command the program is run under, before its path (wine, for the Windows program).
    std::vector<std::string> launcher;
    // What builds the program this desktop runs, for the message when it is missing.
    std::string programBuiltBy = "cmake --build";
    // How long the program's window may take to appear.
    milliseconds startTimeout = DefaultTimeout;
    // A window manager frames the window, and the requested position (50, 100) is then the
    // frame's outer corner; with none, it is the window's own.
    bool framed = false;
    // The frame, where the window manager does not say it in _NET_FRAME_EXTENTS.
    std::optional<Extents> knownFrame;
    // Keyboard focus comes from the window manager when the window maps; with no window
    // manager the tests give it, as one would.
    bool focusesOnMap = false;
    // The frame has a title bar that moves the window when dragged.
    bool titleBar = false;
    // Where no window manager gives focus on a click, the platform still makes the window
    // clicked in the active one, to which its keys go (wine does: its keyboard focus follows
    // its own activation, which a focus set from outside does not change).
    bool activatesOnClickInside = false;
    // A wheel notch (X buttons 4 and 5) reaches the program whole, as a press and a release
    // back to back, when the button goes down, and nothing of it when it comes up (weston
    // turns the press into one scroll step, which Xwayland hands on as both).
    bool wheelNotchWholeOnPress = false;
    // The display stack grabs the pointer at each press and lets it go after the release only
    // when it next draws (weston's x11 back end sends its requests to the X server when it
    // draws a frame, and otherwise only with the next request that needs an answer).
    bool ungrabsWhenItDraws = false;
    // OpenGL draws into a child window that the platform makes inside the program's window
    // with the pixel format's own visual (wine does), not into that window itself.
    bool drawsInChildWindow = false;
    // How the command lines of the platform's own processes begin, which the first program
    // starts and which stay for later ones (wine's services and desktop, from its system
    // folder); empty where there are none.
    std::string platformProcesses;
    std::vector<CloseWay> closeWays;
    // The middle of the frame's close button, from the top-right corner of the window.
    Point closeButton;
    // What it cannot do, and why.
    std::map<Ability, std::string> lacking;
    // The machines' architectures it runs on, by dpkg's names; empty where it runs on all.
    std::vector<std::string> architectures;
    // Why it does not run on the others.
    std::string lacksArchitecture;

    // Why the desktop cannot do `ability`; nothing when it can.
    std::optional<std::string> lacks(Ability ability) const;
    // Why it does not run on this machine's architecture; nothing where it does.
    std::optional<std::string> unavailableHere() const;
    bool can(Ability ability) const { return !lacks(ability); }
};

class Desktop {
  public:
    // What sets apart the desktop that RECT_DESKTOP names (an entry of desktops.ini; bare
    // when unset), and that desktop started.
    static const DesktopTraits& chosen();
    static std::unique_ptr<Desktop> start();
    virtual ~Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const DesktopTraits& traits() const { return traits_; }
    // Where the program runs, and where its window is found and read.
    const std::string& programDisplay() const { return programDisplay_; }
    // Where a person's keyboard and mouse are: the tests' XTEST input goes here.
    const std::string& inputDisplay() const { return inputDisplay_; }
    // Makes `change` befall the desktop's window manager and waits until it has. Only where
    // the desktop can (Ability::ChangeWindowManager).
    virtual void changeWindowManager(WindowManagerChange change);
    // Sets the keyboard's layout (and variant) where a person's keys are typed, as setxkbmap
    // does. Only where the desktop can (Ability::SetKeyboardLayout).
    virtual void setKeyboardLayout(const std::string& layout, const std::string& variant);
    // Has the X server of the input write the grabs active on it, with the process of each
    // client that holds one, into its log (kept with a failed test's evidence): the keyboard
    // option grab:debug, and its Ctrl+Alt+F11. The layout is reset to the server's default.
    void logGrabs(xdriver::XClient& input);
    // The X server the program is a client of, killed with SIGKILL as a crash would end it;
    // true when the input display was on that server too.
    virtual bool killProgramServer() = 0;
    // Its own processes (X servers, window manager, compositor), for the message of a wait
    // that ran out.
    virtual std::vector<pid_t> processes() = 0;
    // Where a point of the program's screen lies on the input screen.
    Point toInput(Point onProgramScreen) const {
        return {onProgramScreen.x + inputOffset_.x, onProgramScreen.y + inputOffset_.y};
    }

  protected:
    explicit Desktop(const DesktopTraits& traits);
    // The name of a helper's log among the test's evidence, this desktop's number before it.
    std::string logName(const std::string& helper) const;

    const DesktopTraits& traits_;
    std::string programDisplay_;
    std::string inputDisplay_;
    Point inputOffset_;
    int number_;
};

}  // namespace live_program
