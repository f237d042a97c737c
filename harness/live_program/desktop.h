// A desktop a person runs the program on, as the tests set it up: its display stack (an X
// server, a window manager, a compositor) started on free displays, owned here and stopped by
// pid, its helpers watched by every wait. What sets the desktops apart is the table's to say
// (desktop_traits.h); the tests ask a Desktop those few questions, never which one it is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop_traits.h"
#include "program_under_test.h"
#include "wait.h"
#include "x_client.h"
#include "xvfb_server.h"

namespace live_program {

// Between two windows side by side: wider than any desktop's frames.
inline constexpr int SideBySideGap = 60;
// The screen of every desktop: room for two windows side by side from the start-up corner,
// and for one at twice its size.
inline constexpr xdriver::ScreenSizeInPixels ScreenSize{
    StartUpWindow.x + 2 * (StartUpWindow.width + SideBySideGap),
    StartUpWindow.y + 2 * (StartUpWindow.height + SideBySideGap)};

// What befalls a window manager while the program runs, in the order a test makes it happen.
enum class WindowManagerChange {
    Replaced,   // another takes the screen over (openbox --replace)
    Killed,     // it dies, and the server takes the windows back from its frames
    Restarted,  // it is started again and frames the windows it finds
};

const char* describe(WindowManagerChange change);

class Desktop {
  public:
    // What sets apart the desktop that RECT_DESKTOP names, and that desktop started
    // (display_stacks.cpp).
    static const DesktopTraits& chosen() { return chosenDesktop(); }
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
    void setKeyboardLayout(const std::string& layout, const std::string& variant);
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

  private:
    // The platform's server that its programs need, where the table names one, watched.
    std::unique_ptr<xdriver::Watch> platformServer_;
};

}  // namespace live_program
