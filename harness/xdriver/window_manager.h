// Dealings with a window manager through a client of the tests': the requests a taskbar, a
// pager or a person's hand sends it (close, activate, iconify, resize, move), windows of the
// tests' own for it to manage, and what it says of itself and of its frames (EWMH, ICCCM).
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "x_client.h"

namespace xdriver {

// The frame a window manager draws around a window, in pixels on each side.
struct Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// Whether an EWMH window manager manages the screen: the check window the root names is
// there and names itself, which it no longer does once that window manager is gone.
bool windowManagerRunning(XClient& client);
// Whether a window manager says it answers _NET_REQUEST_FRAME_EXTENTS, by which
// waitForWindowManager knows it has caught up.
bool windowManagerAnswersRequests(XClient& client);
// Waits until the window manager has handled everything that reached it before this call:
// it answers a _NET_REQUEST_FRAME_EXTENTS for a window of ours in its turn. False if no
// answer came in `timeout`, or at once where no window manager says it answers that.
bool waitForWindowManager(XClient& client, milliseconds timeout);
// Whether the window manager, starting, frames a window of the tests' own and publishes the
// frame (_NET_FRAME_EXTENTS) in `timeout`: once it has, it has read its configuration and
// framed the windows it found.
bool waitForWindowManagerToFrame(XClient& client, milliseconds timeout);
// The frame a window manager says it put around `window` (_NET_FRAME_EXTENTS), if any.
std::optional<Extents> frameExtents(XClient& client, Window window);

// What a window manager sends the program when the user closes the window.
void sendDeleteWindow(XClient& client, Window window);
// What a taskbar or pager asks a window manager for: close, activate, iconify.
void requestClose(XClient& client, Window window);
void requestActivate(XClient& client, Window window);
void requestIconify(XClient& client, Window window);
// Asks for a new size and waits for the ConfigureNotify that grants it; false if none came in
// `timeout`.
bool resizeWindow(XClient& client, Window window, int width, int height,
                  milliseconds timeout = DefaultTimeout);
// Asks for the window to be moved by (dx, dy) on the screen; a window manager may grant it or
// not, and only the window's geometry afterwards tells.
void requestMoveBy(XClient& client, Window window, int dx, int dy);

// A plain window of the test's own, mapped at (x, y) on the screen with a white background;
// a window manager is asked to keep it there.
Window createWindow(XClient& client, const Geometry& at, const std::string& title);
void destroyWindow(const XClient& client, Window window);

}  // namespace xdriver
