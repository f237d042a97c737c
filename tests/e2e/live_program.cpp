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

LiveProgram::LiveProgram(std::vector<std::string> args)
    : program({programPath(), std::move(args), server.displayName()}),
      client(server.displayName()) {
    const auto found = client.findWindow(WindowTitle);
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

bool LiveProgram::reachesWindow() const {
    // A button held since a press in the window grabs the pointer: the window gets
    // everything until the last button comes up, wherever the pointer is.
    return heldButtons_ != 0 || (pointerX_ >= 0 && pointerX_ < geometry.width && pointerY_ >= 0 &&
                                 pointerY_ < geometry.height);
}

void LiveProgram::awaitRedrawSince(int before, const std::string& what) {
    if (!pollUntil([&] { return redraws() > before; })) {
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
    const int before = redraws();
    client.fakeMotion(geometry.x + x, geometry.y + y);
    pointerX_ = x;
    pointerY_ = y;
    // Only motion with a button held reaches the program (the drag handler).
    if (heldButtons_ != 0) {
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

void LiveProgram::press(unsigned int xButton) {
    const bool delivered = reachesWindow();
    const int before = redraws();
    client.fakeButton(xButton, true);
    if (delivered) {
        heldButtons_ |= 1U << xButton;
        model.button(static_cast<int>(xButton) - 1, true, pointerX_, pointerY_);
        awaitRedrawSince(before, "press of button " + std::to_string(xButton));
    }
}

void LiveProgram::release(unsigned int xButton) {
    const bool delivered = reachesWindow();
    const int before = redraws();
    client.fakeButton(xButton, false);
    if (delivered) {
        heldButtons_ &= ~(1U << xButton);
        model.button(static_cast<int>(xButton) - 1, false, pointerX_, pointerY_);
        awaitRedrawSince(before, "release of button " + std::to_string(xButton));
    }
}

std::string LiveProgram::awaitModelPicture(milliseconds timeout) {
    std::string difference;
    pollUntil(
        [&] {
            const auto image = client.capture(window);
            difference = image ? differences(*image, model) : "the window cannot be read";
            return difference.empty();
        },
        timeout);
    return difference;
}

}  // namespace e2e
