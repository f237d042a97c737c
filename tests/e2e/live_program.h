// The program running on its own X server, driven the way a person drives it and checked
// against the tests' model. Input goes through XTEST in window coordinates, and the model
// follows each event as X delivers it: keys to the focused window, button and motion events
// to the window while it holds the pointer grab or has the pointer over it.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "scene_picture.h"

namespace e2e {

inline constexpr const char* WindowTitle = "Interactive Rectangle Program";

struct LaunchOptions {
    std::vector<std::string> args;          // after the program's name
    std::vector<std::string> wrapper;       // a command to run the program under (valgrind ...)
    milliseconds timeout = DefaultTimeout;  // for each wait: the window, a frame, a redraw
};

class LiveProgram {
  public:
    // Starts server and program, finds the window, gives it the keyboard focus and waits for
    // the first frame to match the model. Throws if any of that fails.
    explicit LiveProgram(const LaunchOptions& options = {});

    XvfbServer server;
    ProgramProcess program;
    XClient client;
    Window window = 0;
    Geometry geometry;
    SceneModel model;

    // Paced (the default), every event that reaches a handler waits for the redraw it
    // causes, so no two events share a frame. Unpaced, events go as fast as XTEST takes
    // them and the model still follows each one.
    void setPaced(bool paced) { paced_ = paced; }

    // A key pressed and released; with `shift`, Shift is held around it.
    void typeKey(KeySym keysym, bool shift = false);
    void moveTo(int x, int y);
    void press(unsigned int xButton);
    void release(unsigned int xButton);
    void click(unsigned int xButton) {
        press(xButton);
        release(xButton);
    }
    // The pointer taken to (x, y) in `steps` equal moves.
    void glide(int x, int y, int steps);

    int pointerX() const { return pointerX_; }
    int pointerY() const { return pointerY_; }
    bool isHeld(unsigned int xButton) const { return (heldButtons_ & (1U << xButton)) != 0; }

    // Polls the window until it shows what the model says; empty then, else what differs.
    std::string awaitModelPicture();
    // Redraws seen so far.
    int redraws() { return client.damageCount(); }

    // Re-reads the window's size, after a resize.
    void refreshGeometry() { geometry = client.geometry(window); }

  private:
    bool pointerOverWindow() const;
    void awaitRedrawSince(int before, const std::string& what);

    milliseconds timeout_;
    bool paced_ = true;
    int pointerX_ = 0;
    int pointerY_ = 0;
    unsigned int heldButtons_ = 0;  // bit n: X button n is down, wherever it went down
    bool grabbed_ = false;          // a press went to the window and buttons are still down
};

// The character GLUT hands the keyboard handler for `keysym`, if any: keys without one
// (arrows, function keys, modifiers) reach no handler of the program.
std::optional<unsigned char> keyCharacter(KeySym keysym, bool shift);

}  // namespace e2e
