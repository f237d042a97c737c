// The program running on a desktop of its own (see desktop.h), driven the way a person drives
// it and checked against the tests' model. Input goes through XTEST in window coordinates,
// and the model follows each event as X delivers it: keys to the focused window, button and
// motion events to the window while it holds the pointer grab or has the pointer over it.
// Every wait watches the program: once it has ended, unless the test ended it, the wait fails
// at once with how it ended and what it wrote to its standard error.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop.h"
#include "process.h"
#include "program_under_test.h"
#include "scene_picture.h"
#include "window_manager_actions.h"
#include "window_probe.h"
#include "x_client.h"

namespace live_program {

struct LaunchOptions {
    std::vector<std::string> args;  // after the program's name
    // The desktop to start on, shared with another instance or set up first; a new one of
    // RECT_DESKTOP's kind when empty.
    std::shared_ptr<Desktop> desktop;
    // The windows of other instances on that desktop, which are not this one's.
    std::vector<Window> otherWindows;
    // A command to run the program under (valgrind ...), before the desktop's own launcher.
    std::vector<std::string> launcher;
    // For each wait on this machine (see programTime): the window, a frame, a redraw.
    milliseconds timeout = DefaultTimeout;
    // How long the window may take to appear and show its first frame on this machine, when
    // longer than the desktop's own.
    std::optional<milliseconds> startTimeout;
};

// What keeps the program from running on the chosen desktop (a command the desktop or its
// launcher runs is not installed, or the program is not built), with what supplies it;
// nothing when all is there.
std::optional<std::string> missingPiece();

class LiveProgram {
  public:
    // Starts the desktop and the program, finds the window, waits until it is placed and has
    // the keyboard focus, and waits for the first frame to match the model. Throws if any of
    // that fails.
    explicit LiveProgram(const LaunchOptions& options = {});

    std::shared_ptr<Desktop> desktop;
    xdriver::ProgramProcess program;
    xdriver::XClient client;  // on the program's display: its window, damage and pixels
    xdriver::XClient input;   // on the display of the person's keyboard and mouse
    Window window = 0;
    xdriver::Geometry geometry;
    // Where the window must be on the screen: StartUpWindow's corner, or inside a frame whose
    // outer corner is there.
    Point expectedOrigin;
    SceneModel model;
    WindowManagerActions windowManager{*this};

    // Paced (the default), every event that reaches a handler waits for damage on the
    // window, the redraw it causes, so no two events share a frame. Unpaced, events go as fast
    // as XTEST takes them and the model still follows each one.
    void setPaced(bool paced) { paced_ = paced; }
    bool paced() const { return paced_; }

    // A key pressed and released; with `shift`, Shift is held around it.
    void typeKey(KeySym keysym, bool shift = false);
    // The key at `keycode` on the keyboard, pressed and released (with Shift held around it
    // if asked), which types `typed` in the layout in force, or nothing that reaches a
    // handler when empty.
    void typeKeycode(unsigned int keycode, bool shift, std::optional<unsigned char> typed);
    void moveTo(int x, int y);
    void press(unsigned int xButton);
    void release(unsigned int xButton);
    void click(unsigned int xButton) {
        press(xButton);
        release(xButton);
    }
    // The pointer taken to (x, y) in `steps` equal moves.
    void glide(int x, int y, int steps);
    // With the button that drags.
    void drag(int fromX, int fromY, int toX, int toY, int steps) {
        moveTo(fromX, fromY);
        press(xButton(scene_model::DragButton));
        glide(toX, toY, steps);
        release(xButton(scene_model::DragButton));
    }

    // The screen in window coordinates: the pointer can go from (x, y) to (x + width - 1,
    // y + height - 1), wherever the window is.
    xdriver::Geometry screen() const;

    // How long each step waits for the program (for the window, a frame, its end): the launch
    // options' timeout as programTime gives it for the program's system.
    milliseconds timeout() const { return timeout_; }

    // The window manager's frame around the window; all zero where there is none.
    const Extents& frame() const { return frame_; }
    int pointerX() const { return pointerX_; }
    int pointerY() const { return pointerY_; }
    bool isHeld(unsigned int xButton) const { return (heldButtons_ & (1U << xButton)) != 0; }

    // Until the window shows what the model says: empty then, else what differs, its first
    // line the cause (the shape, its place and colour against the model's, and the event
    // after which they differ). A picture that differs is judged once it is final: two
    // exposures of the harness's own, each answered by a frame, the second drawn once the
    // program has read every event sent before the first, and nothing else changed the window
    // meanwhile. Until then, or where no frame answers, it is looked at again until `timeout`
    // (each step's by default) has passed.
    std::string waitForModelPicture(std::optional<milliseconds> timeout = std::nullopt);
    // The window's pixels now; nullopt if it cannot be read.
    std::optional<xdriver::Image> capture() const;
    // Damage reported on the window so far: a count of frames where the desktop can count
    // them (Ability::CountFrames).
    int damageReports() { return client.damageReports(); }

    // The X window OpenGL draws into: the program's window, or the platform's child in it.
    Window drawable();
    // Reads where the window is now, after something other than windowManager.moveBy moved
    // it; the pointer stays where it is on the screen.
    void refreshGeometry();
    // The processes the program started that are still there, itself included while it runs;
    // not the platform's own, which outlive every program by design.
    std::vector<pid_t> processesLeft() const;
    // Kills the X server the program is a client of, as a crash would, and lets go of the
    // connections to it: nothing may drive or read the window afterwards, and the program may
    // end.
    void killServer();

  private:
    // The rest of the constructor's work, once the program runs.
    void waitForStart(const LaunchOptions& options);
    std::string keepPictures(const xdriver::Image& image) const;
    bool pointerOverWindow() const;
    bool isWholeWheelNotch(unsigned int xButton) const;
    // After an event that reaches a handler, `what` it was and the model before it: paced,
    // waits for its redraw, and looks at the window once it has come.
    void handled(int before, const std::string& what, const SceneModel& modelBefore);
    // Whether the window, which differed from the model at the last look, is final (see
    // waitForModelPicture), looking again with `look` once it is; false if the frames did not
    // come by `deadline` or something else changed the window meanwhile.
    bool lookWhenFinal(xdriver::Clock::time_point deadline, const std::function<bool()>& look);

    // The events that reached a handler since the window last matched the model, and the
    // first of them after whose redraw it differed.
    std::vector<std::string> sinceMatch_;
    std::optional<std::string> differedAfter_;

    milliseconds timeout_;
    bool paced_ = true;
    int pointerX_ = 0;
    int pointerY_ = 0;
    unsigned int heldButtons_ = 0;  // bit n: X button n is down, wherever it went down
    bool grabbed_ = false;          // a press went to the window and buttons are still down
    Extents frame_;                 // the window manager's frame around the window, if any
};

// The character GLUT hands the keyboard handler for `keysym`, if any: keys without one
// (arrows, function keys, modifiers) reach no handler of the program.
std::optional<unsigned char> keyCharacter(KeySym keysym, bool shift);

}  // namespace live_program
