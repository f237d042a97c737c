// A client connection of the tests' own to an X server, as i3's test library keeps one: the
// windows it finds by title, wherever a window manager put them, and what it reads of them;
// the keyboard focus; and the events it reads. Every event read on it passes through one
// place: damage on the windows it watches is counted there, and every other event is kept
// there for the wait that looks for it, so no wait swallows what another is looking for.
#pragma once

#include <X11/Xlib.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wait.h"

namespace xdriver {

struct Point {
    int x = 0;
    int y = 0;
};

struct Geometry {
    int x = 0;  // on the screen: relative to the root window, wherever a window manager put it
    int y = 0;
    int width = 0;
    int height = 0;
};

class XClient {
  public:
    explicit XClient(const std::string& displayName);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }
    // Its server is gone: the connection is left as it is, since any call on it would end
    // this process (Xlib's answer to a lost connection). Nothing may use it afterwards.
    void abandon() { abandoned_ = true; }

    // Counts the damage the server reports on the window from now on (not the report of the
    // whole window that starts every count), its exposures and the changes to its state, and
    // lets waitForEvent see its configure and map events. Every image drawn into the window is
    // reported: one for each frame where the client shares memory with the server, several
    // where it sends a frame in pieces (over TCP), and the server's own exposures as well.
    void watchWindow(Window window);
    // Counts the exposures of a window inside a watched one, and the changes to its state,
    // whose drawing the watched window's damage reports already.
    void watchInner(Window window);
    int damageReports();
    // Blocks until the count of damage reports passes `seen`; when that happened, if in time.
    std::optional<Clock::time_point> waitForDamage(int seen, milliseconds timeout);
    // Of the damage reports, those that end a frame: a frame sent in pieces comes from the top
    // down, and its last piece reaches the window's bottom edge, as a whole frame does.
    int framesDrawn();
    // Blocks until the count of frames passes `seen`; false if it did not in `timeout`.
    bool waitForFrame(int seen, milliseconds timeout);
    // Exposes the whole of `window`, as uncovering it would: its client owes it a redraw. The
    // frames drawn before the exposure, from which its redraw is counted.
    int expose(Window window);
    // How many times a watched window has been mapped, unmapped, reparented, configured or
    // exposed by anyone but expose(): what may have changed its picture without its client.
    int disturbances();
    // The serial of the next request on this connection. An event that a request of it
    // causes, or that comes after one, carries that request's serial or a later one.
    unsigned long nextRequest() const;
    // Waits until an event from the request with serial `since` on satisfies `wanted`, and
    // takes it; false when `timeout` passes first.
    bool waitForEvent(const std::function<bool(const XEvent&)>& wanted, unsigned long since,
                      milliseconds timeout);
    // How a wait that looks at this server paces itself: it wakes as soon as the server
    // sends something, and looks again after `interval` at the latest.
    Pace pace(milliseconds interval = DefaultPollInterval) const;

    // Keyboard focus to `window`, as a window manager would give it. Only where no window
    // manager runs: one that does may answer by taking the focus away altogether.
    void focus(Window window);
    Window focusedWindow();

    // The viewable window titled `wanted`, wherever in the tree a window manager put it, and
    // none of `except`.
    std::optional<Window> findWindow(const std::string& wanted,
                                     milliseconds timeout = DefaultTimeout,
                                     milliseconds interval = DefaultPollInterval,
                                     const std::vector<Window>& except = {});
    std::string title(Window window);
    // Whether a window titled `wanted` exists, mapped or not.
    bool hasWindowTitled(const std::string& wanted);
    // The titles of the windows that have one, mapped or not, from the root down.
    std::vector<std::string> titles();
    bool isViewable(Window window);
    // The children of `window`, bottom to top; none if it is gone.
    std::vector<Window> children(Window window);
    // The window `window` is a child of: the root, or a window manager's frame; none if it is
    // gone.
    Window parent(Window window);
    // Its corner on the screen and its size; all zero if it is gone.
    Geometry geometry(Window window);
    // The 32-bit items of the property `name` of `window`, when it is set with type `type`
    // (XA_CARDINAL, XA_WINDOW, ...); none otherwise.
    std::vector<long> property32(Window window, const char* name, Atom type);

  private:
    // Reads every event that has come: counts the damage and keeps the rest.
    void readEvents();
    // The first window of the tree, from the root down, that is `wanted`.
    std::optional<Window> searchTree(const std::function<bool(Window)>& wanted);

    Display* display_ = nullptr;
    bool abandoned_ = false;
    int damageEventBase_ = -1;
    int damageReports_ = 0;
    int framesDrawn_ = 0;
    bool reachesBottom_ = false;  // of the damage report read so far
    int disturbances_ = 0;
    unsigned long ownExposure_ = 0;  // the serial of expose()'s latest clear
    std::deque<XEvent> kept_;
};

}  // namespace xdriver
