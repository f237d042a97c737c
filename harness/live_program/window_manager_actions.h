// What a person asks of the window manager for the program's window, or of the server where
// none runs: the focus, a move, a new size, closing it; and the wait for the window to settle
// after a window manager came or went. Each acts as a person does, through LiveProgram's input.
#pragma once

#include "desktop_traits.h"

namespace live_program {

class LiveProgram;

class WindowManagerActions {
  public:
    explicit WindowManagerActions(LiveProgram& app) : app_(app) {}

    // Waits until the window has the keyboard focus; false when it did not come in time.
    bool waitForFocus();
    // Gives the window the keyboard focus as a person does: a click in it where that gives
    // the focus, or the focus set where nothing else would. Throws if it does not come.
    void activate();
    // Moves the window by (dx, dy) on the screen as a person does: by its title bar where a
    // window manager draws one, else by asking the server. Throws if it does not get there.
    void moveBy(int dx, int dy);
    // Asks for a new size as a person's resize does; false when it was not granted in time.
    bool resize(int width, int height);
    // Waits until the window is viewable, in a frame where a window manager runs that frames
    // windows, and stays where it is (a window manager that came or went may reframe it), then
    // reads where that is.
    void waitToSettle();
    // Closes the window as a person does, in the way named. The program may end from now on.
    void close(CloseWay way);

  private:
    LiveProgram& app_;
};

}  // namespace live_program
