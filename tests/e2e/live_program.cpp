#include "live_program.h"

#include <X11/keysym.h>

#include <cctype>
#include <stdexcept>

namespace e2e {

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

namespace {

ProgramProcess::Options commandFor(const LaunchOptions& options, const std::string& display) {
    std::vector<std::string> words = options.wrapper;
    words.push_back(programPath());
    words.insert(words.end(), options.args.begin(), options.args.end());
    std::string executable = words.front();
    words.erase(words.begin());
    return {executable, words, display};
}

}  // namespace

LiveProgram::LiveProgram(const LaunchOptions& options)
    : program(commandFor(options, server.displayName())),
      client(server.displayName()),
      timeout_(options.timeout) {
    const auto found = client.findWindow(WindowTitle, timeout_);
    if (!found) {
        throw std::runtime_error("the program's window did not appear; its stderr: " +
                                 program.standardError());
    }
    window = *found;
    geometry = client.geometry(window);
    client.focus(window);
    client.watchDamage(window);
    // Park the pointer off the window, where it reaches no handler.
    client.fakeMotion(0, 0);
    pointerX_ = -geometry.x;
    pointerY_ = -geometry.y;
    const std::string first = awaitModelPicture();
    if (!first.empty()) {
        throw std::runtime_error("the first frame is wrong: " + first);
    }
}

bool LiveProgram::pointerOverWindow() const {
    return pointerX_ >= 0 && pointerX_ < geometry.width && pointerY_ >= 0 &&
           pointerY_ < geometry.height;
}

void LiveProgram::awaitRedrawSince(int before, const std::string& what) {
    if (!paced_) {
        return;
    }
    if (!client.awaitDamage(before, timeout_)) {
        throw std::runtime_error("no redraw after " + what);
    }
}

void LiveProgram::typeKey(KeySym keysym, bool shift) {
    const int before = redraws();
    if (shift) {
        client.fakeKey(XK_Shift_L, true);
    }
    client.fakeKey(keysym, true);
    client.fakeKey(keysym, false);
    if (shift) {
        client.fakeKey(XK_Shift_L, false);
    }
    if (const auto character = keyCharacter(keysym, shift)) {
        model.key(*character);
        awaitRedrawSince(before, "key " + std::to_string(keysym));
    }
}

void LiveProgram::moveTo(int x, int y) {
    if (x == pointerX_ && y == pointerY_) {
        return;  // the server reports no motion that goes nowhere
    }
    const int rootX = geometry.x + x;
    const int rootY = geometry.y + y;
    Display* display = client.display();
    if (rootX < 0 || rootY < 0 || rootX >= DisplayWidth(display, DefaultScreen(display)) ||
        rootY >= DisplayHeight(display, DefaultScreen(display))) {
        // The server would stop the pointer at the screen's edge, and the model lose it.
        throw std::runtime_error("motion off the screen to " + std::to_string(x) + "," +
                                 std::to_string(y));
    }
    const int before = redraws();
    client.fakeMotion(rootX, rootY);
    pointerX_ = x;
    pointerY_ = y;
    // Only motion with a button held reaches a handler of the program (the drag handler).
    if (heldButtons_ != 0 && (grabbed_ || pointerOverWindow())) {
        model.motion(x, y);
        awaitRedrawSince(before, "motion to " + std::to_string(x) + "," + std::to_string(y));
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
void LiveProgram::press(unsigned int xButton) {
    if (isHeld(xButton)) {
        throw std::runtime_error("button " + std::to_string(xButton) + " is already down");
    }
    const bool delivered = grabbed_ || pointerOverWindow();
    const int before = redraws();
    client.fakeButton(xButton, true);
    heldButtons_ |= 1U << xButton;
    if (delivered) {
        grabbed_ = true;
        model.button(static_cast<int>(xButton) - 1, true, pointerX_, pointerY_);
        awaitRedrawSince(before, "press of button " + std::to_string(xButton));
    }
}

void LiveProgram::release(unsigned int xButton) {
    if (!isHeld(xButton)) {
        throw std::runtime_error("button " + std::to_string(xButton) + " is not down");
    }
    const bool delivered = grabbed_ || pointerOverWindow();
    const int before = redraws();
    client.fakeButton(xButton, false);
    heldButtons_ &= ~(1U << xButton);
    if (heldButtons_ == 0) {
        grabbed_ = false;
    }
    if (delivered) {
        model.button(static_cast<int>(xButton) - 1, false, pointerX_, pointerY_);
        awaitRedrawSince(before, "release of button " + std::to_string(xButton));
    }
}

std::string LiveProgram::awaitModelPicture() {
    std::string difference;
    pollUntil(
        [&] {
            const auto image = client.capture(window);
            difference = image ? differences(*image, model) : "the window cannot be read";
            return difference.empty();
        },
        timeout_);
    return difference;
}

}  // namespace e2e
