// LiveProgram's input: keys, motion and buttons as a person makes them through XTEST, with
// the tests' model following each event as X delivers it, and each event that reaches a
// handler waited for until it is drawn (when paced).
#include <X11/keysym.h>

#include <cctype>
#include <cmath>
#include <iterator>
#include <stdexcept>

#include "live_program.h"
#include "xtest_input.h"

namespace live_program {

std::optional<unsigned char> keyCharacter(KeySym keysym, bool shift) {
    if (keysym >= 0x20 && keysym <= 0xff) {
        const auto c = static_cast<unsigned char>(keysym);
        return shift ? static_cast<unsigned char>(std::toupper(c)) : c;
    }
    switch (keysym) {
        case XK_Escape:
            return 27;
        case XK_Return:
            return '\r';
        case XK_BackSpace:
            return '\b';
        case XK_Tab:
            return '\t';
        case XK_Delete:
            return 127;
        default:
            return std::nullopt;
    }
}

xdriver::Geometry LiveProgram::screen() const {
    Display* display = client.display();
    return {-geometry.x, -geometry.y, DisplayWidth(display, DefaultScreen(display)),
            DisplayHeight(display, DefaultScreen(display))};
}

bool LiveProgram::pointerOverWindow() const {
    return pointerX_ >= 0 && pointerX_ < geometry.width && pointerY_ >= 0 &&
           pointerY_ < geometry.height;
}

namespace {

// What an event did to the model, as a failure names it.
std::string modelEffect(const SceneModel& before, const SceneModel& after) {
    std::vector<std::string> effects;
    if (!before.diamond && after.diamond) {
        effects.emplace_back("tilts the shape into the diamond");
    }
    if (!before.dragging && after.dragging) {
        effects.emplace_back("picks the shape");
    }
    if (before.dragging && !after.dragging) {
        effects.emplace_back("ends the drag");
    }
    if (before.left != after.left || before.top != after.top) {
        effects.push_back("moves the shape to (" + std::to_string(after.left) + "," +
                          std::to_string(after.top) + ")");
    }
    const auto& a = before.colour;
    const auto& b = after.colour;
    if (a.red != b.red || a.green != b.green || a.blue != b.blue) {
        const auto byte = [](float c) { return std::to_string(std::lround(c * 255.0F)); };
        effects.push_back("colours the shape (" + byte(b.red) + "," + byte(b.green) + "," +
                          byte(b.blue) + ")");
    }
    if (effects.empty()) {
        return "which changes nothing in the model";
    }
    std::string text = "which in the model";
    for (std::size_t i = 0; i < effects.size(); ++i) {
        text += (i == 0 ? " " : " and ") + effects[i];
    }
    return text;
}

// X's button as GLUT numbers it, for a reader of the program's handlers.
std::string buttonName(unsigned int xButton) {
    static const char* const names[] = {"", "left", "middle", "right", "wheel up", "wheel down"};
    return "button " + std::to_string(xButton) +
           (xButton < std::size(names) ? std::string(" (") + names[xButton] + ")" : "");
}

}  // namespace

void LiveProgram::handled(int before, const std::string& what, const SceneModel& modelBefore) {
    const std::string event = what + ", " + modelEffect(modelBefore, model);
    sinceMatch_.push_back(event);
    if (!paced_) {
        return;
    }
    if (!client.waitForDamage(before, timeout_)) {
        throw std::runtime_error("no redraw after " + event);
    }
    if (!differedAfter_) {
        const auto image = capture();
        if (image && !matchesModel(*image, model)) {
            differedAfter_ = event;
        }
    }
}

void LiveProgram::typeKey(KeySym keysym, bool shift) {
    const KeyCode keycode = XKeysymToKeycode(input.display(), keysym);
    if (keycode == 0) {
        throw std::runtime_error("no key on the keyboard for keysym " + std::to_string(keysym));
    }
    typeKeycode(keycode, shift, keyCharacter(keysym, shift));
}

void LiveProgram::typeKeycode(unsigned int keycode, bool shift,
                              std::optional<unsigned char> typed) {
    const int before = damageReports();
    const SceneModel modelBefore = model;
    if (shift) {
        xdriver::fakeKey(input, XK_Shift_L, true);
    }
    xdriver::fakeKeycode(input, keycode, true);
    xdriver::fakeKeycode(input, keycode, false);
    if (shift) {
        xdriver::fakeKey(input, XK_Shift_L, false);
    }
    if (typed) {
        model.key(*typed);
        const std::string character = std::isprint(*typed) != 0
                                          ? std::string(1, static_cast<char>(*typed))
                                          : "\\" + std::to_string(int{*typed});
        handled(before, "key \"" + character + "\" (key code " + std::to_string(keycode) + ")",
                modelBefore);
    }
}

void LiveProgram::moveTo(int x, int y) {
    if (x == pointerX_ && y == pointerY_) {
        return;  // the server reports no motion that goes nowhere
    }
    const xdriver::Geometry reach = screen();
    if (x < reach.x || y < reach.y || x >= reach.x + reach.width || y >= reach.y + reach.height) {
        // The server would stop the pointer at the screen's edge, and the model lose it.
        throw std::runtime_error("motion off the screen to " + std::to_string(x) + "," +
                                 std::to_string(y));
    }
    const int before = damageReports();
    const SceneModel modelBefore = model;
    const Point to = desktop->toInput({geometry.x + x, geometry.y + y});
    xdriver::fakeMotion(input, to.x, to.y);
    pointerX_ = x;
    pointerY_ = y;
    // Only motion with a button held reaches a handler of the program (the drag handler).
    if (heldButtons_ != 0 && (grabbed_ || pointerOverWindow())) {
        model.motion(x, y);
        handled(before, "motion to (" + std::to_string(x) + "," + std::to_string(y) + ")",
                modelBefore);
    }
}

void LiveProgram::glide(int x, int y, int steps) {
    const int fromX = pointerX_;
    const int fromY = pointerY_;
    for (int step = 1; step <= steps; ++step) {
        moveTo(fromX + (x - fromX) * step / steps, fromY + (y - fromY) * step / steps);
    }
}

// A press on the window grabs the pointer for it: until every button is up again, all button
// and motion events go to the window wherever the pointer is. Without that grab an event goes
// to the window only when the pointer is over it; one over the root window goes to nobody
// (nothing there asks for it) and starts no grab.
//
// A window manager that acts on clicks in a window (openbox focuses and raises) holds each
// click in a grab of its own until it has acted, then hands it on. A press made before it has
// handed on the last click goes to it, not to the program: so a first press waits until no
// other client holds the pointer, as a person's hand would wait for the window to respond.
void LiveProgram::press(unsigned int xButton) {
    if (isHeld(xButton)) {
        throw std::runtime_error("button " + std::to_string(xButton) + " is already down");
    }
    if (heldButtons_ == 0 &&
        !xdriver::waitUntil([&] { return !xdriver::pointerHeldElsewhere(input); }, timeout_)) {
        desktop->logGrabs(input);
        throw std::runtime_error("another client has held the pointer for " +
                                 std::to_string(xdriver::stretched(timeout_).count()) +
                                 " ms (the input's X server log names it)");
    }
    const bool delivered = grabbed_ || pointerOverWindow();
    const int before = damageReports();
    const SceneModel modelBefore = model;
    xdriver::fakeButton(input, xButton, true);
    heldButtons_ |= 1U << xButton;
    if (delivered) {
        const int glutButton = static_cast<int>(xButton) - 1;
        model.button(glutButton, true, pointerX_, pointerY_);
        if (isWholeWheelNotch(xButton)) {
            // The notch reaches the program whole now, and nothing of it at the release.
            model.button(glutButton, false, pointerX_, pointerY_);
        } else {
            grabbed_ = true;
        }
        handled(before,
                "the press of " + buttonName(xButton) + " at (" + std::to_string(pointerX_) + "," +
                    std::to_string(pointerY_) + ")",
                modelBefore);
    }
}

bool LiveProgram::isWholeWheelNotch(unsigned int xButton) const {
    return desktop->traits().wheelNotchWholeOnPress && (xButton == 4 || xButton == 5);
}

void LiveProgram::release(unsigned int xButton) {
    if (!isHeld(xButton)) {
        throw std::runtime_error("button " + std::to_string(xButton) + " is not down");
    }
    const bool delivered = !isWholeWheelNotch(xButton) && (grabbed_ || pointerOverWindow());
    const int before = damageReports();
    const SceneModel modelBefore = model;
    xdriver::fakeButton(input, xButton, false);
    heldButtons_ &= ~(1U << xButton);
    if (heldButtons_ == 0) {
        grabbed_ = false;
    }
    if (delivered) {
        model.button(static_cast<int>(xButton) - 1, false, pointerX_, pointerY_);
        handled(before,
                "the release of " + buttonName(xButton) + " at (" + std::to_string(pointerX_) +
                    "," + std::to_string(pointerY_) + ")",
                modelBefore);
    }
    // Where the display stack lets go of the pointer only when it next draws, a release that
    // nothing is drawn for would leave it held, and the next press waiting for it. A pixel's
    // move and back, with no button down, reaches no handler and has it draw the cursor; it
    // reads the move after the release, so it lets go then.
    if (heldButtons_ == 0 && desktop->traits().ungrabsWhenItDraws) {
        const int x = pointerX_;
        const int y = pointerY_;
        moveTo(x < geometry.width / 2 ? x + 1 : x - 1, y);
        moveTo(x, y);
    }
}

}  // namespace live_program
