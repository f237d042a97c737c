// The program running on its own X server, driven the way a person drives it and checked
// against the test's model after each step. Input goes through XTEST in window coordinates;
// every step that reaches one of the program's handlers waits for the redraw it causes, so
// no two events are ever folded into one frame.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "scene_picture.h"

namespace e2e {

inline constexpr const char* WindowTitle = "Interactive Rectangle Program";

class LiveProgram {
  public:
    // Starts server and program, finds the window, gives it the keyboard focus and waits for
    // the first frame to match the model. Throws if any of that fails.
    explicit LiveProgram(std::vector<std::string> args = {});

    XvfbServer server;
    ProgramProcess program;
    XClient client;
    Window window = 0;
    Geometry geometry;
    SceneModel model;

    // A key pressed and released; with `shift`, Shift is held around it.
    void typeKey(KeySym keysym, bool shift = false);
    void moveTo(int x, int y);
    void press(unsigned int xButton);
    void release(unsigned int xButton);
    void click(unsigned int xButton) {
        press(xButton);
        release(xButton);
    }
    // The pointer taken to (x, y) in `steps` equal moves, each awaited.
    void glide(int x, int y, int steps);

    int pointerX() const { return pointerX_; }
    int pointerY() const { return pointerY_; }

    // Polls the window until it shows what the model says; empty then, else what differs.
    std::string awaitModelPicture(milliseconds timeout = DefaultTimeout);
    // Redraws seen so far.
    int redraws() { return client.damageCount(); }

    // Re-reads the window's size, after a resize.
    void refreshGeometry() { geometry = client.geometry(window); }

  private:
    bool reachesWindow() const;
    void awaitRedrawSince(int before, const std::string& what);

    int pointerX_ = 0;
    int pointerY_ = 0;
    unsigned int heldButtons_ = 0;  // bit n: X button n went down in the window
};

// The character GLUT hands the keyboard handler for `keysym`, if any: keys without one
// (arrows, function keys, modifiers) reach no handler of the program.
std::optional<unsigned char> keyCharacter(KeySym keysym, bool shift);

}  // namespace e2e
