// Input as the X server's own devices make it, through XTEST, at root-window coordinates:
// keys by keysym or by their place on the keyboard, the layout group, the pointer's motion and
// buttons; and whether another client holds the pointer. Each returns once the server has
// taken what it sent.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "x_client.h"

namespace xdriver {

void fakeKey(XClient& client, KeySym keysym, bool down);
// A key by its place on the keyboard (its key code), whatever the layout makes of it.
void fakeKeycode(XClient& client, unsigned int keycode, bool down);
// Locks the keyboard's layout group (0 the first of a layout such as "us,ru"), as a layout
// switcher does.
void lockKeyboardGroup(const XClient& client, unsigned int group);
// What the key at `keycode` types now, with Shift held around it if asked: in the group
// locked, with the modifiers locked (Caps Lock), as the server's keyboard map has it.
KeySym keysymTyped(const XClient& client, unsigned int keycode, bool shift);
// The key that types `keysym` without a modifier in the group locked now; none where no key
// of the layout does.
std::optional<unsigned int> keycodeTyping(const XClient& client, KeySym keysym);
void fakeMotion(XClient& client, int rootX, int rootY);
void fakeButton(XClient& client, unsigned int button, bool down);
// Whether another client holds the pointer grabbed: a window manager handling a click it
// grabbed, or a client whose button is down. Asked by grabbing it for a moment.
bool pointerHeldElsewhere(XClient& client);

}  // namespace xdriver
