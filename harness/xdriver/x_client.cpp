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

}  // namespace

XClient::XClient(const std::string& displayName) {
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open display " + displayName);
    }
    int unused = 0;
    hasXTest_ = XTestQueryExtension(display_, &unused, &unused, &unused, &unused) != 0;
    if (XDamageQueryExtension(display_, &damageEventBase_, &unused) == 0) {
        damageEventBase_ = -1;
    }
}

void XClient::requireXTest() const {
    if (!hasXTest_) {
        throw std::runtime_error("the X server has no XTEST extension");
    }
}

XClient::~XClient() {
    if (display_ != nullptr && !abandoned_) {
        XCloseDisplay(display_);
    }
}

std::string XClient::title(Window window) {
    char* name = nullptr;
    std::string result;
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

bool XClient::isViewable(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::vector<Window> XClient::children(Window window) {
    Window treeRoot = 0;
    Window treeParent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display_, window, &treeRoot, &treeParent, &list, &count) != 0 &&
        list != nullptr) {
        result.assign(list, list + count);
    }
    if (list != nullptr) {
        XFree(list);
    }
    return result;
}

Window XClient::parent(Window window) {
    Window treeRoot = 0;
    Window treeParent = None;
    Window* list = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, window, &treeRoot, &treeParent, &list, &count) == 0) {
        treeParent = None;
    }
    if (list != nullptr) {
        XFree(list);
    }
    return treeParent;
}

std::optional<Window> XClient::findWindow(const std::string& wanted, milliseconds timeout,
                                          milliseconds interval,
                                          const std::vector<Window>& except) {
    std::optional<Window> found;
    waitUntil(
        [&] {
            found = searchTree([&](Window window) {
                return title(window) == wanted && isViewable(window) &&
                       std::find(except.begin(), except.end(), window) == except.end();
            });
            return found.has_value();
        },
        timeout, interval);
    return found;
}

bool XClient::hasWindowTitled(const std::string& wanted) {
    return searchTree([&](Window window) { return title(window) == wanted; }).has_value();
}

std::optional<Window> XClient::searchTree(const std::function<bool(Window)>& wanted) {
    std::optional<Window> found;
    // A window manager puts the window inside a frame of its own, so the whole tree is walked.
    const std::function<void(Window)> search = [&](Window parent) {
        for (const Window child : children(parent)) {
            if (found) {
                return;
            }
            if (wanted(child)) {
                found = child;
            } else {
                search(child);
            }
        }
    };
    search(root());
    return found;
}

Geometry XClient::geometry(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    Geometry result{0, 0, attributes.width, attributes.height};
    Window child = 0;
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

void XClient::focus(Window window) {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

Window XClient::focusedWindow() {
    Window focused = None;
    int revert = 0;
    XGetInputFocus(display_, &focused, &revert);
    return focused;
}

void XClient::fakeKey(KeySym keysym, bool down) {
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
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    XSync(display_, False);
}

bool XClient::pointerHeldElsewhere() {
    const int result = XGrabPointer(display_, root(), False, 0, GrabModeAsync, GrabModeAsync, None,
                                    None, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabPointer(display_, CurrentTime);
    }
    XSync(display_, False);
    return result == AlreadyGrabbed || result == GrabFrozen;
}

void XClient::watchWindow(Window window) {
    if (damageEventBase_ < 0) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    XSelectInput(display_, window, StructureNotifyMask);
    XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
}

void XClient::note(const XEvent& event) {
    if (damageEventBase_ >= 0 && event.type == damageEventBase_ + XDamageNotify) {
        ++damageReports_;
    }
}

int XClient::damageReports() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        note(event);
    }
    return damageReports_;
}

bool XClient::waitForEvent(const std::function<bool(const XEvent&)>& wanted, milliseconds timeout) {
    const auto deadline = Clock::now() + stretched(timeout);
    while (true) {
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
        poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
}

std::optional<Clock::time_point> XClient::waitForDamage(int seen, milliseconds timeout) {
    if (damageReports() > seen) {
        return Clock::now();
    }
    if (!waitForEvent([&](const XEvent&) { return damageReports_ > seen; }, timeout)) {
        return std::nullopt;
    }
    return Clock::now();
}

std::vector<long> XClient::clientPids() {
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
    if (XResQueryClients(display_, &count, &clients) == 0) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        int types = 0;
        XResType* held = nullptr;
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

}  // namespace xdriver
