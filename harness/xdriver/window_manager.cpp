#include "window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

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

// Requests to a window manager go to the root window, as EWMH and ICCCM ask.
void sendToRoot(XClient& client, Window window, const char* messageType, long first, long second) {
    Display* display = client.display();
    XEvent event = clientMessage(display, window, messageType, first, second);
    XSendEvent(display, client.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
}

}  // namespace

bool windowManagerRunning(XClient& client) {
    const auto check = client.property32(client.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() != 1) {
        return false;
    }
    const auto self = client.property32(static_cast<Window>(check.front()),
                                        "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return self.size() == 1 && self.front() == check.front();
}

bool windowManagerAnswersRequests(XClient& client) {
    const auto supported = client.property32(client.root(), "_NET_SUPPORTED", XA_ATOM);
    const Atom request = XInternAtom(client.display(), "_NET_REQUEST_FRAME_EXTENTS", False);
    return std::find(supported.begin(), supported.end(), static_cast<long>(request)) !=
           supported.end();
}

bool waitForWindowManager(XClient& client, milliseconds timeout) {
    Display* display = client.display();
    if (!windowManagerAnswersRequests(client)) {
        return false;
    }
    const unsigned long since = client.nextRequest();
    const Window probe = XCreateSimpleWindow(display, client.root(), 0, 0, 1, 1, 0, 0, 0);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XSelectInput(display, probe, PropertyChangeMask);
    // Openbox 3.6 reads the events waiting on its connection into a queue of its own whenever
    // it asks the server for a timestamp, as it does while it starts; it then sleeps until
    // more arrive, leaving them unhandled. So the request goes again each time the wait for
    // an answer runs out: the next one wakes it, and it handles them all.
    const bool answered = waitUntil(
        [&] {
            sendToRoot(client, probe, "_NET_REQUEST_FRAME_EXTENTS", 0, 0);
            return client.waitForEvent(
                [&](const XEvent& event) {
                    return event.type == PropertyNotify && event.xproperty.window == probe &&
                           event.xproperty.atom == extents;
                },
                since, AnswerInterval);
        },
        timeout, Pace{milliseconds{0}});
    XDestroyWindow(display, probe);
    XSync(display, False);
    return answered;
}

bool waitForWindowManagerToFrame(XClient& client, milliseconds timeout) {
    const Window probe = createWindow(client, {0, 0, 1, 1}, "Probe");
    // A request now and then wakes a window manager that has left the map request unhandled
    // in a queue of its own (openbox 3.6, as waitForWindowManager says).
    const bool framed = waitUntil(
        [&] {
            sendToRoot(client, probe, "_NET_REQUEST_FRAME_EXTENTS", 0, 0);
            return waitUntil(
                [&] {
                    return client.parent(probe) != client.root() &&
                           frameExtents(client, probe).has_value();
                },
                AnswerInterval);
        },
        timeout, Pace{milliseconds{0}});
    destroyWindow(client, probe);
    return framed;
}

std::optional<Extents> frameExtents(XClient& client, Window window) {
    const auto sides = client.property32(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (sides.size() != 4) {
        return std::nullopt;
    }
    return Extents{static_cast<int>(sides[0]), static_cast<int>(sides[1]),
                   static_cast<int>(sides[2]), static_cast<int>(sides[3])};
}

void sendDeleteWindow(XClient& client, Window window) {
    Display* display = client.display();
    XEvent event = clientMessage(display, window, "WM_PROTOCOLS",
                                 static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False)),
                                 CurrentTime);
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

// Source indication 2: the request comes from a pager or taskbar, that is from the user.
void requestClose(XClient& client, Window window) {
    sendToRoot(client, window, "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

void requestActivate(XClient& client, Window window) {
    sendToRoot(client, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

void requestIconify(XClient& client, Window window) {
    sendToRoot(client, window, "WM_CHANGE_STATE", IconicState, 0);
}

bool resizeWindow(XClient& client, Window window, int width, int height, milliseconds timeout) {
    Display* display = client.display();
    const unsigned long since = client.nextRequest();
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
    // A window manager may answer the request or not, and only the ConfigureNotify that
    // follows says what it granted.
    return client.waitForEvent(
        [&](const XEvent& event) {
            return event.type == ConfigureNotify && event.xconfigure.window == window &&
                   event.xconfigure.width == width && event.xconfigure.height == height;
        },
        since, timeout);
}

void requestMoveBy(XClient& client, Window window, int dx, int dy) {
    Display* display = client.display();
    // The window's own corner relative to its parent: a window manager's frame, or the root.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XMoveWindow(display, window, attributes.x + dx, attributes.y + dy);
    XSync(display, False);
}

Window createWindow(XClient& client, const Geometry& at, const std::string& title) {
    Display* display = client.display();
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, client.root(), at.x, at.y, static_cast<unsigned>(at.width),
                            static_cast<unsigned>(at.height), 0, BlackPixel(display, screen),
                            WhitePixel(display, screen));
    XStoreName(display, window, title.c_str());
    // Clicks and keys on it are its own, as in any application's window.
    XSelectInput(display, window, ButtonPressMask | ButtonReleaseMask | KeyPressMask);
    // The position is the user's: a window manager places the window there.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = at.x;
    hints.y = at.y;
    hints.width = at.width;
    hints.height = at.height;
    XSetWMNormalHints(display, window, &hints);
    XMapWindow(display, window);
    XSync(display, False);
    return window;
}

void destroyWindow(const XClient& client, Window window) {
    XDestroyWindow(client.display(), window);
    XSync(client.display(), False);
}

}  // namespace xdriver
