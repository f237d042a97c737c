// XClient's dealings with a window manager: the requests a taskbar, a pager or a person's
// hand sends it (close, activate, iconify, resize, move), windows of the tests' own for it
// to manage, and what it says of itself and of its frames.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

#include "x_client.h"

namespace xdriver {

namespace {

// How long a window manager's answer is waited for before the request goes again.
constexpr milliseconds AnswerInterval{100};

// A ClientMessage of 32-bit items, as ICCCM and EWMH send them.
XEvent clientMessage(Display* display, Window window, const char* type, long first, long second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    return event;
}

}  // namespace

bool XClient::windowManagerRunning() {
    const auto check = property32(root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() != 1) {
        return false;
    }
    const auto self =
        property32(static_cast<Window>(check.front()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return self.size() == 1 && self.front() == check.front();
}

bool XClient::waitForWindowManager(milliseconds timeout) {
    const auto supported = property32(root(), "_NET_SUPPORTED", XA_ATOM);
    const Atom request = XInternAtom(display_, "_NET_REQUEST_FRAME_EXTENTS", False);
    if (std::find(supported.begin(), supported.end(), static_cast<long>(request)) ==
        supported.end()) {
        return false;
    }
    const Window probe = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
    const Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    XSelectInput(display_, probe, PropertyChangeMask);
    // Openbox 3.6 reads the events waiting on its connection into a queue of its own whenever
    // it asks the server for a timestamp, as it does while it starts; it then sleeps until
    // more arrive, leaving them unhandled. So the request goes again each time the wait for
    // an answer runs out: the next one wakes it, and it handles them all.
    const bool answered = waitUntil(
        [&] {
            sendToRoot(probe, "_NET_REQUEST_FRAME_EXTENTS", 0, 0);
            return waitForEvent(
                [&](const XEvent& event) {
                    return event.type == PropertyNotify && event.xproperty.window == probe &&
                           event.xproperty.atom == extents;
                },
                AnswerInterval);
        },
        timeout, milliseconds{0});
    XDestroyWindow(display_, probe);
    XSync(display_, False);
    return answered;
}

std::optional<Extents> XClient::frameExtents(Window window) {
    const auto sides = property32(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (sides.size() != 4) {
        return std::nullopt;
    }
    return Extents{static_cast<int>(sides[0]), static_cast<int>(sides[1]),
                   static_cast<int>(sides[2]), static_cast<int>(sides[3])};
}

void XClient::sendDeleteWindow(Window window) {
    XEvent event = clientMessage(
        display_, window, "WM_PROTOCOLS",
        static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False)), CurrentTime);
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

// Requests to a window manager go to the root window, as EWMH and ICCCM ask.
void XClient::sendToRoot(Window window, const char* messageType, long first, long second) {
    XEvent event = clientMessage(display_, window, messageType, first, second);
    XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display_, False);
}

// Source indication 2: the request comes from a pager or taskbar, that is from the user.
void XClient::requestClose(Window window) {
    sendToRoot(window, "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

void XClient::requestActivate(Window window) {
    sendToRoot(window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

void XClient::requestIconify(Window window) {
    sendToRoot(window, "WM_CHANGE_STATE", IconicState, 0);
}

bool XClient::resize(Window window, int width, int height, milliseconds timeout) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
    // A window manager may answer the request or not, and only the ConfigureNotify that
    // follows says what it granted.
    return waitForEvent(
        [&](const XEvent& event) {
            return event.type == ConfigureNotify && event.xconfigure.window == window &&
                   event.xconfigure.width == width && event.xconfigure.height == height;
        },
        timeout);
}

void XClient::requestMoveBy(Window window, int dx, int dy) {
    // The window's own corner relative to its parent: a window manager's frame, or the root.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    XMoveWindow(display_, window, attributes.x + dx, attributes.y + dy);
    XSync(display_, False);
}

Window XClient::createWindow(const Geometry& at, const std::string& title) {
    const int screen = DefaultScreen(display_);
    const Window window =
        XCreateSimpleWindow(display_, root(), at.x, at.y, static_cast<unsigned>(at.width),
                            static_cast<unsigned>(at.height), 0, BlackPixel(display_, screen),
                            WhitePixel(display_, screen));
    XStoreName(display_, window, title.c_str());
    // Clicks and keys on it are its own, as in any application's window.
    XSelectInput(display_, window, ButtonPressMask | ButtonReleaseMask | KeyPressMask);
    // The position is the user's: a window manager places the window there.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = at.x;
    hints.y = at.y;
    hints.width = at.width;
    hints.height = at.height;
    XSetWMNormalHints(display_, window, &hints);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

void XClient::destroyWindow(Window window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

}  // namespace xdriver
