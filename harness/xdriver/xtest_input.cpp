#include "xtest_input.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>
#include <string>

namespace xdriver {

namespace {

// Xlib keeps the answer once it has it: asking again costs nothing.
Display* withXTest(const XClient& client) {
    int unused = 0;
    if (XTestQueryExtension(client.display(), &unused, &unused, &unused, &unused) == 0) {
        throw std::runtime_error("the X server has no XTEST extension");
    }
    return client.display();
}

}  // namespace

void fakeKey(XClient& client, KeySym keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(client.display(), keysym);
    if (code == 0) {
        throw std::runtime_error("no key on the keyboard for keysym " + std::to_string(keysym));
    }
    fakeKeycode(client, code, down);
}

void fakeKeycode(XClient& client, unsigned int keycode, bool down) {
    Display* display = withXTest(client);
    XTestFakeKeyEvent(display, keycode, down ? True : False, CurrentTime);
    XSync(display, False);
}

void lockKeyboardGroup(const XClient& client, unsigned int group) {
    XkbLockGroup(client.display(), XkbUseCoreKbd, group);
    XSync(client.display(), False);
}

namespace {

XkbStateRec keyboardState(Display* display) {
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) {
        throw std::runtime_error("the X server gave no keyboard state");
    }
    return state;
}

}  // namespace

KeySym keysymTyped(const XClient& client, unsigned int keycode, bool shift) {
    Display* display = client.display();
    const XkbStateRec state = keyboardState(display);
    const unsigned int modifiers = state.locked_mods | (shift ? ShiftMask : 0U);
    unsigned int consumed = 0;
    KeySym keysym = NoSymbol;
    if (XkbLookupKeySym(display, static_cast<KeyCode>(keycode),
                        XkbBuildCoreState(modifiers, state.locked_group), &consumed,
                        &keysym) == 0) {
        return NoSymbol;
    }
    return keysym;
}

std::optional<unsigned int> keycodeTyping(const XClient& client, KeySym keysym) {
    Display* display = client.display();
    const XkbStateRec state = keyboardState(display);
    int lowest = 0;
    int highest = 0;
    XDisplayKeycodes(display, &lowest, &highest);
    for (int keycode = lowest; keycode <= highest; ++keycode) {
        if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), state.locked_group, 0) ==
            keysym) {
            return static_cast<unsigned int>(keycode);
        }
    }
    return std::nullopt;
}

void fakeMotion(XClient& client, int rootX, int rootY) {
    Display* display = withXTest(client);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    XSync(display, False);
}

void fakeButton(XClient& client, unsigned int button, bool down) {
    Display* display = withXTest(client);
    XTestFakeButtonEvent(display, button, down ? True : False, CurrentTime);
    XSync(display, False);
}

bool pointerHeldElsewhere(XClient& client) {
    Display* display = client.display();
    const int result = XGrabPointer(display, client.root(), False, 0, GrabModeAsync, GrabModeAsync,
                                    None, None, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabPointer(display, CurrentTime);
    }
    XSync(display, False);
    return result == AlreadyGrabbed || result == GrabFrozen;
}

}  // namespace xdriver
