// The desktops a person runs the program on, as the end-to-end tests set them up: a bare X
// server, the same reached over TCP as a remote display is, an X11 desktop with a window
// manager (openbox), a Wayland desktop (weston) where the program is a client of Xwayland,
// and Windows, as wine on a bare X server. A Desktop starts its
// display stack on free displays and stops it by pid. What differs between the desktops is
// stated once, in the table in desktop.cpp, as answers to the few questions the tests ask; the
// tests never ask which desktop it is.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "process.h"
#include "x_client.h"

namespace live {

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

struct DesktopTraits {
    std::string name;  // as RECT_DESKTOP names it, and in messages
    // Starts the desktop's display stack.
    std::function<std::unique_ptr<Desktop>(const DesktopTraits&)> start;
    // The commands the display stack runs, so that a missing one is named before it fails.
    std::vector<std::string> needs;
    // A command the program is run under, before its path (wine, for the Windows program).
    std::vector<std::string> launcher;
    // What builds the program this desktop runs, for the message when it is missing.
    std::string programBuiltBy = "cmake --build";
    // How long the program's window may take to appear.
    milliseconds startTimeout = DefaultTimeout;
    // With no display at all, GLUT says so and the program ends with a non-zero status. Wine
    // instead makes a desktop of its own, which outlives the program and spoils later starts.
    bool failsWithoutDisplay = true;
    // A window manager frames the window, and the requested position (50, 100) is then the
    // frame's outer corner; with none, it is the window's own.
    bool framed = false;
    // The frame, where the window manager does not say it in _NET_FRAME_EXTENTS.
    std::optional<Extents> knownFrame;
    // Keyboard focus comes from the window manager when the window maps; with no window
    // manager the tests give it, as one would.
    bool focusesOnMap = false;
    // A press on a window that lacks the focus gives it the focus and reaches the program.
    bool focusesOnClick = false;
    // The frame has a title bar that moves the window when dragged.
    bool titleBar = false;
    // Where no window manager gives focus on a click, the platform still makes the window
    // clicked in the active one, to which its keys go (wine does: its keyboard focus follows
    // its own activation, which a focus set from outside does not change).
    bool activatesOnClickInside = false;
    // Iconify and restore work (weston 10 ignores iconify requests; no window manager, none).
    bool iconifies = false;
    // Uncovering the window sends it an Expose (Xwayland keeps every window's contents, so
    // there the uncovered picture is the kept one and the program is not asked).
    bool exposesWhenUncovered = true;
    // A wheel notch (X buttons 4 and 5) reaches the program whole, as a press and a release
    // back to back, when the button goes down, and nothing of it when it comes up (weston
    // turns the press into one scroll step, which Xwayland hands on as both).
    bool wheelNotchWholeOnPress = false;
    // Each frame reaches the server as one image, which it reports as one damage, so the
    // tests count frames by damage. Over TCP Mesa cannot share memory with the server and
    // sends a frame in several image requests, each reported, so frames are not countable.
    bool countsFrames = true;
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
};

class Desktop {
  public:
    // What sets apart the desktop that RECT_DESKTOP names ("bare", "tcp", "openbox", "weston"
    // or "wine"; bare when unset), and that desktop started.
    static const DesktopTraits& chosen();
    static std::unique_ptr<Desktop> start() { return chosen().start(chosen()); }
    virtual ~Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    const DesktopTraits& traits() const { return traits_; }
    // Where the program runs, and where its window is found and read.
    const std::string& programDisplay() const { return programDisplay_; }
    // Where a person's keyboard and mouse are: the tests' XTEST input goes here.
    const std::string& inputDisplay() const { return inputDisplay_; }
    // Makes `change` befall the desktop's window manager and waits until it has; false where
    // the desktop has no window manager to change.
    virtual bool changeWindowManager(WindowManagerChange change);
    // Sets the keyboard's layout (and variant) where a person's keys are typed, as setxkbmap
    // does; false where the desktop takes its layout from elsewhere.
    virtual bool setKeyboardLayout(const std::string& layout, const std::string& variant);
    // The X server the program is a client of, killed with SIGKILL as a crash would end it;
    // true when the input display was on that server too.
    virtual bool killProgramServer() = 0;
    // Where a point of the program's screen lies on the input screen.
    Point toInput(Point onProgramScreen) const {
        return {onProgramScreen.x + inputOffset_.x, onProgramScreen.y + inputOffset_.y};
    }

  protected:
    explicit Desktop(const DesktopTraits& traits) : traits_(traits) {}

    const DesktopTraits& traits_;
    std::string programDisplay_;
    std::string inputDisplay_;
    Point inputOffset_;
};

}  // namespace live
