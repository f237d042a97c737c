#include "x_client.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace xdriver {

namespace {

// A test must outlive a window that vanishes under it (the close test ends the program), so
// X errors are not fatal here; the requests that can fail check their own results.
int ignoreXError(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

// Of the events no wait has taken yet, the newest are kept: a wait looks for an event of a
// request it has just made, never for one this many events old.
constexpr std::size_t KeptEvents = 256;

}  // namespace

XClient::XClient(const std::string& displayName) {
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open display " + displayName);
    }
    int unused = 0;
    if (XDamageQueryExtension(display_, &damageEventBase_, &unused) == 0) {
        damageEventBase_ = -1;
    }
}

XClient::~XClient() {
    if (display_ != nullptr && !abandoned_) {
        XCloseDisplay(display_);
    }
}

void XClient::watchWindow(Window window) {
    if (damageEventBase_ < 0) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    XSelectInput(display_, window, StructureNotifyMask | ExposureMask);
    XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
    // A new damage object reports the whole window at once, which nothing drew.
    const int before = damageReports_;
    const int framesBefore = framesDrawn_;
    readEvents();
    damageReports_ = before;
    framesDrawn_ = framesBefore;
}

void XClient::watchInner(Window window) {
    XSelectInput(display_, window, StructureNotifyMask | ExposureMask);
    XSync(display_, False);
}

void XClient::readEvents() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (damageEventBase_ >= 0 && event.type == damageEventBase_ + XDamageNotify) {
            ++damageReports_;
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            // A report may come in several rectangles: the last says there are no more.
            reachesBottom_ =
                reachesBottom_ || damage.area.y + damage.area.height >= damage.geometry.height;
            if (damage.more == False) {
                if (reachesBottom_) {
                    ++framesDrawn_;
                }
                reachesBottom_ = false;
            }
            continue;
        }
        if (event.type == Expose) {
            // An exposure is a run of Expose events that ends with a count of 0; expose()'s carry
            // the serial of its clear.
            if (event.xexpose.count == 0 && event.xexpose.serial != ownExposure_) {
                ++disturbances_;
            }
            continue;
        }
        if (event.type == MapNotify || event.type == UnmapNotify || event.type == ReparentNotify ||
            event.type == ConfigureNotify) {
            ++disturbances_;
        }
        kept_.push_back(event);
        if (kept_.size() > KeptEvents) {
            kept_.pop_front();
        }
    }
}

int XClient::damageReports() {
    readEvents();
    return damageReports_;
}

std::optional<Clock::time_point> XClient::waitForDamage(int seen, milliseconds timeout) {
    if (!waitUntil([&] { return damageReports() > seen; }, timeout, pace())) {
        return std::nullopt;
    }
    return Clock::now();
}

int XClient::framesDrawn() {
    readEvents();
    return framesDrawn_;
}

bool XClient::waitForFrame(int seen, milliseconds timeout) {
    return waitUntil([&] { return framesDrawn() > seen; }, timeout, pace());
}

int XClient::expose(Window window) {
    // The frames read after a round trip were drawn before it. One drawn between the round
    // trips before and after the clear may or may not answer it, so the clear goes again until
    // none was.
    while (true) {
        XSync(display_, False);
        const int before = framesDrawn();
        ownExposure_ = NextRequest(display_);
        XClearArea(display_, window, 0, 0, 0, 0, True);
        XSync(display_, False);
        if (framesDrawn() == before) {
            return before;
        }
    }
}

int XClient::disturbances() {
    readEvents();
    return disturbances_;
}

unsigned long XClient::nextRequest() const {
    return NextRequest(display_);
}

bool XClient::waitForEvent(const std::function<bool(const XEvent&)>& wanted, unsigned long since,
                           milliseconds timeout) {
    return waitUntil(
        [&] {
            readEvents();
            const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const XEvent& event) {
                return event.xany.serial >= since && wanted(event);
            });
            if (found == kept_.end()) {
                return false;
            }
            kept_.erase(found);
            return true;
        },
        timeout, pace());
}

Pace XClient::pace(milliseconds interval) const {
    Pace pace{interval};
    pace.wakeFd = ConnectionNumber(display_);
    // A reply read from the server may have brought events along, which the socket no longer
    // shows.
    pace.inputWaiting = [display = display_] { return XEventsQueued(display, QueuedAlready) > 0; };
    return pace;
}

// The server refuses focus to a window that is not viewable, and that error is ignored;
// focusedWindow() shows whether it took.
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

// Empty both for a window without a name and for one that is gone.
std::string XClient::title(Window window) {
    char* name = nullptr;
    std::string result;
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

// IsViewable asks that the ancestors be mapped too, so a mapped window inside an unmapped frame
// does not count.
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

// None for the root window, and for a window that cannot be queried.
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
        timeout, Pace{interval});
    return found;
}

bool XClient::hasWindowTitled(const std::string& wanted) {
    return searchTree([&](Window window) { return title(window) == wanted; }).has_value();
}

std::vector<std::string> XClient::titles() {
    std::vector<std::string> found;
    searchTree([&](Window window) {
        if (std::string name = title(window); !name.empty()) {
            found.push_back(std::move(name));
        }
        return false;
    });
    return found;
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
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return {};
    }
    Geometry result{0, 0, attributes.width, attributes.height};
    Window child = 0;
    if (XTranslateCoordinates(display_, window, root(), 0, 0, &result.x, &result.y, &child) == 0) {
        return {};
    }
    return result;
}

// Empty when the property is absent, has another type or is not of 32-bit items; a caller that
// must tell these from an empty property cannot do so here.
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
    // A property of another type can still come with a buffer, so this is freed outside the branch
    // above.
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

}  // namespace xdriver
