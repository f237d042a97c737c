/*
 * Drives and observes windows over one X connection: it finds them, reads their state, fakes
 * input, sends window manager requests and waits for results. Requests are mostly followed by
 * XSync, so the server has handled them before the method returns, though another program's answer
 * may come later. Events arrive on a single queue, which redraws() and waitForEvent() both empty,
 * passing each event through note() to keep the redraw count. Waits for redraws or a new size
 * depend on watchWindow() having been called for that window first. Simulated input needs XTEST,
 * which is checked at each use.
 */
#include "x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace xdriver {

namespace {

// A test must outlive a window that vanishes under it (the close test ends the program), so
// X errors are not fatal here; the requests that can fail check their own results.
int ignoreXError(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

// A ClientMessage of 32-bit items, as ICCCM and EWMH send them.
XEvent clientMessage(Display* display, Window window, const char* type, long first, long second) {
    // The braces zero the event, so the data items not set below go out as 0.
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

XClient::XClient(const std::string& displayName) {
    // The handler belongs to the whole process, not to one connection, so it also covers calls
    // made on other displays.
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open display " + displayName);
    }
    int unused = 0;
    hasXTest_ = XTestQueryExtension(display_, &unused, &unused, &unused, &unused) != 0;
    if (XDamageQueryExtension(display_, &damageEventBase_, &unused) == 0) {
        // -1 records that DAMAGE is absent: watchWindow() then throws and note() counts nothing.
        // The other methods still work.
        damageEventBase_ = -1;
    }
}

void XClient::requireXTest() const {
    if (!hasXTest_) {
        throw std::runtime_error("the X server has no XTEST extension");
    }
}

XClient::~XClient() {
    // An abandoned connection is left open, because XCloseDisplay itself talks to the server.
    if (display_ != nullptr && !abandoned_) {
        XCloseDisplay(display_);
    }
}

std::string XClient::title(Window window) {
    char* name = nullptr;
    std::string result;
    // A window with no name and one that has gone both give an empty string.
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

bool XClient::isViewable(Window window) {
    XWindowAttributes attributes{};
    // IsViewable needs every ancestor mapped too, so a mapped window inside an unmapped frame
    // doesn't count.
    return XGetWindowAttributes(display_, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::vector<Window> XClient::children(Window window) {
    Window treeRoot = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display_, window, &treeRoot, &parent, &list, &count) != 0 && list != nullptr) {
        result.assign(list, list + count);
    }
    if (list != nullptr) {
        XFree(list);
    }
    return result;
}

std::optional<Window> XClient::findWindow(const std::string& wanted, milliseconds timeout,
                                          milliseconds interval,
                                          const std::vector<Window>& except) {
    std::optional<Window> found;
    // A window manager puts the window inside a frame of its own, so the whole tree is walked.
    const std::function<void(Window)> search = [&](Window parent) {
        for (const Window child : children(parent)) {
            if (found) {
                return;
            }
            if (title(child) == wanted && isViewable(child) &&
                std::find(except.begin(), except.end(), child) == except.end()) {
                found = child;
            } else {
                search(child);
            }
        }
    };
    waitUntil(
        [&] {
            search(root());
            return found.has_value();
        },
        timeout, interval);
    return found;
}

Geometry XClient::geometry(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    Geometry result{0, 0, attributes.width, attributes.height};
    Window child = 0;
    // The attributes give a position relative to the parent, so the window's own 0,0 is translated
    // to root coordinates instead. A window at 4,24 inside a borderless frame at 100,50 comes out
    // as 104,74.
    XTranslateCoordinates(display_, window, root(), 0, 0, &result.x, &result.y, &child);
    return result;
}

std::vector<long> XClient::property32(Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    const Atom property = XInternAtom(display_, name, False);
    // The whole property, however long: an icon's runs to thousands of items.
    if (XGetWindowProperty(display_, window, property, 0, std::numeric_limits<long>::max() / 4,
                           False, type, &actualType, &format, &count, &after, &data) == Success &&
        actualType == type && format == 32) {
        // Format 32 properties come back as longs, whatever their size on the wire.
        const auto* values = reinterpret_cast<const long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

bool XClient::windowManagerRunning() {
    const auto check = property32(root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.size() != 1) {
        return false;
    }
    // The root property can outlive the manager that set it. The window it names must therefore
    // carry the same property pointing to itself, which fails once that window is gone.
    const auto self =
        property32(static_cast<Window>(check.front()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return self.size() == 1 && self.front() == check.front();
}

std::optional<Extents> XClient::frameExtents(Window window) {
    // EWMH orders the four values left, right, top, bottom. Any other count, including none, means
    // no extents are known.
    const auto sides = property32(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (sides.size() != 4) {
        return std::nullopt;
    }
    return Extents{static_cast<int>(sides[0]), static_cast<int>(sides[1]),
                   static_cast<int>(sides[2]), static_cast<int>(sides[3])};
}

void XClient::focus(Window window) {
    // If the window later stops being viewable, focus falls back to PointerRoot, where keys go to
    // whichever window is under the pointer.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

Window XClient::focusedWindow() {
    Window focused = None;
    int revert = 0;
    // The answer may be None or PointerRoot, which are not real windows.
    XGetInputFocus(display_, &focused, &revert);
    return focused;
}

void XClient::fakeKey(KeySym keysym, bool down) {
    // Only the key is looked up, not the modifiers the keysym needs: XK_A and XK_a normally press
    // the same key, and a caller wanting the capital must hold Shift itself.
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) {
        throw std::runtime_error("no key on the keyboard for keysym " + std::to_string(keysym));
    }
    fakeKeycode(code, down);
}

void XClient::fakeKeycode(unsigned int keycode, bool down) {
    requireXTest();
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void XClient::lockKeyboardGroup(unsigned int group) {
    // The group counts from 0 and stays locked until it is changed again.
    XkbLockGroup(display_, XkbUseCoreKbd, group);
    XSync(display_, False);
}

void XClient::fakeMotion(int rootX, int rootY) {
    requireXTest();
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    XSync(display_, False);
}

void XClient::fakeButton(unsigned int button, bool down) {
    requireXTest();
    // The button acts wherever the pointer is, so fakeMotion() has to come first.
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void XClient::watchWindow(Window window) {
    if (damageEventBase_ < 0) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    // This replaces the event mask this connection had on the window, so one made by
    // createWindow() stops reporting clicks and keys here. StructureNotifyMask is what brings the
    // ConfigureNotify that resize() waits for.
    XSelectInput(display_, window, StructureNotifyMask);
    // Raw rectangles report each damaged area without the damage having to be cleared in between.
    // One repaint may therefore add more than 1 to the count.
    XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
}

void XClient::note(const XEvent& event) {
    // Extension event numbers are assigned by the server, hence the base. Damage on any watched
    // window goes into the same count.
    if (damageEventBase_ >= 0 && event.type == damageEventBase_ + XDamageNotify) {
        ++redraws_;
    }
}

int XClient::redraws() {
    // Events other than damage are discarded here, so a later waitForEvent() can't find them.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        note(event);
    }
    return redraws_;
}

bool XClient::waitForEvent(const std::function<bool(const XEvent&)>& wanted, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // The queue is emptied before sleeping because Xlib may already have read events off the
        // socket, and poll would not wake for those. It also means a timeout of 0 still examines
        // what is pending. Events that don't match are consumed.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            note(event);
            if (wanted(event)) {
                return true;
            }
        }
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Sleeps on the connection itself, so the event is seen the moment it arrives.
        pollfd readable{ConnectionNumber(display_), POLLIN, 0};
        // The cast dropped the fraction, so 5.7 ms left reads as 5 and the poll lasts up to 6,
        // rather than waking just before the deadline. An early wake merely goes round the loop
        // again.
        poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
}

std::optional<Clock::time_point> XClient::waitForRedraw(int seen, milliseconds timeout) {
    // seen is a count taken from redraws() before the action under test, so a redraw that arrived
    // before this call still counts. The time returned is when the redraw was noticed, not when it
    // was drawn.
    if (redraws() > seen) {
        return Clock::now();
    }
    // waitForEvent() calls note() before this condition, so redraws_ already includes the event
    // being judged.
    if (!waitForEvent([&](const XEvent&) { return redraws_ > seen; }, timeout)) {
        return std::nullopt;
    }
    return Clock::now();
}

void XClient::sendDeleteWindow(Window window) {
    XEvent event = clientMessage(
        display_, window, "WM_PROTOCOLS",
        static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False)), CurrentTime);
    // With an empty event mask the message goes to the client that created the window. That client
    // decides whether to close, so the window may still exist on return.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

// Requests to a window manager go to the root window, as EWMH and ICCCM ask.
void XClient::sendToRoot(Window window, const char* messageType, long first, long second) {
    XEvent event = clientMessage(display_, window, messageType, first, second);
    // A window manager selects these masks on the root, which is how the message reaches it. The
    // window concerned travels inside the event.
    XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display_, False);
}

// Source indication 2: the request comes from a pager or taskbar, that is from the user.
void XClient::requestClose(Window window) {
    // The time comes first and the source second here, while _NET_ACTIVE_WINDOW takes them the
    // other way round.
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

bool XClient::moveBy(Window window, int dx, int dy, milliseconds timeout) {
    const Geometry before = geometry(window);
    // The window's own corner relative to its parent: a window manager's frame, or the root.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    // XMoveWindow takes parent coordinates, while the check below compares root coordinates; the
    // same dx and dy apply to both. For a child of the root at 100,50, moving by 30,0 requests
    // 130,50. The check asks for the geometry again, so it needs no events.
    XMoveWindow(display_, window, attributes.x + dx, attributes.y + dy);
    XSync(display_, False);
    return waitUntil(
        [&] {
            const Geometry now = geometry(window);
            return now.x == before.x + dx && now.y == before.y + dy;
        },
        timeout);
}

std::vector<long> XClient::clientPids() {
    // None as the client asks about every client of the server, this connection included.
    XResClientIdSpec everyClient{None, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    std::vector<long> pids;
    if (XResQueryClientIds(display_, 1, &everyClient, &count, &ids) == Success) {
        for (long i = 0; i < count; ++i) {
            pids.push_back(static_cast<long>(XResGetClientPid(&ids[i])));
        }
        XResClientIdsDestroy(count, ids);
    }
    return pids;
}

long XClient::resourceTotal() {
    int count = 0;
    XResClient* clients = nullptr;
    long total = 0;
    // This call returns 0 on failure, unlike XResQueryClientIds above, where Success is 0. The -1
    // keeps a failed query apart from a real total.
    if (XResQueryClients(display_, &count, &clients) == 0) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        int types = 0;
        XResType* held = nullptr;
        // A client may disconnect after the list was taken; its query then fails and it adds
        // nothing. Otherwise the counts of all its types are summed, so 3 windows and 2 pixmaps
        // add 5.
        if (XResQueryClientResources(display_, clients[i].resource_base, &types, &held) != 0) {
            for (int t = 0; t < types; ++t) {
                total += held[t].count;
            }
            XFree(held);
        }
    }
    XFree(clients);
    return total;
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
    // The hints must be set before mapping, since a window manager reads them when it first places
    // the window.
    XSetWMNormalHints(display_, window, &hints);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

void XClient::destroyWindow(Window window) {
    // Any child windows are destroyed with it, and the id must not be used afterwards.
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

}  // namespace xdriver
