// A client connection of the tests' own to an X server, as i3's test library keeps one: it
// finds windows by title wherever a window manager put them, sends input as the server's own
// devices make it (XTEST), asks a window manager for what a taskbar asks, reads window
// properties, and counts the damage the server reports on the windows it watches. Every event
// read on it passes through one place, so no wait swallows what another wait is looking for.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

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

// The frame a window manager draws around a window, in pixels on each side.
struct Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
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

    // Keyboard focus to `window`, as a window manager would give it. Only where no window
    // manager runs: one that does may answer by taking the focus away altogether.
    void focus(Window window);
    Window focusedWindow();

    // Input as the X server's own devices make it (XTEST), at root-window coordinates. Each
    // returns once the server has taken the event.
    void fakeKey(KeySym keysym, bool down);
    // A key by its place on the keyboard (its key code), whatever the layout makes of it.
    void fakeKeycode(unsigned int keycode, bool down);
    // Locks the keyboard's layout group (0 the first of a layout such as "us,ru"), as a
    // layout switcher does.
    void lockKeyboardGroup(unsigned int group);
    void fakeMotion(int rootX, int rootY);
    void fakeButton(unsigned int button, bool down);
    // Whether another client holds the pointer grabbed: a window manager handling a click it
    // grabbed, or a client whose button is down. Asked by grabbing it for a moment.
    bool pointerHeldElsewhere();

    // Counts the damage the server reports on the window from now on, and lets waitForEvent
    // see its configure and map events. Every image drawn into the window is reported: one
    // for each frame where the client shares memory with the server, several where it sends
    // a frame in pieces (over TCP), and the server's own exposures as well.
    void watchWindow(Window window);
    int damageReports();
    // Blocks until the count of damage reports passes `seen`; when that happened, if in time.
    std::optional<Clock::time_point> waitForDamage(int seen, milliseconds timeout);
    // Reads events until `wanted` holds for one of them; false when `timeout` passes first.
    bool waitForEvent(const std::function<bool(const XEvent&)>& wanted, milliseconds timeout);

    // What a window manager sends the program when the user closes the window.
    void sendDeleteWindow(Window window);
    // What a taskbar or pager asks a window manager for: close, activate, iconify.
    void requestClose(Window window);
    void requestActivate(Window window);
    void requestIconify(Window window);
    // Asks for a new size and waits for the ConfigureNotify that grants it; false if none
    // came in `timeout`.
    bool resize(Window window, int width, int height, milliseconds timeout = DefaultTimeout);
    // Asks for the window to be moved by (dx, dy) on the screen; a window manager may grant
    // it or not, and only the window's geometry afterwards tells.
    void requestMoveBy(Window window, int dx, int dy);

    // A plain window of the test's own, mapped at (x, y) on the screen with a white
    // background; a window manager is asked to keep it there.
    Window createWindow(const Geometry& at, const std::string& title);
    void destroyWindow(Window window);

    // The viewable window titled `wanted`, wherever in the tree a window manager put it, and
    // none of `except`.
    std::optional<Window> findWindow(const std::string& wanted,
                                     milliseconds timeout = DefaultTimeout,
                                     milliseconds interval = DefaultPollInterval,
                                     const std::vector<Window>& except = {});
    std::string title(Window window);
    // Whether a window titled `wanted` exists, mapped or not.
    bool hasWindowTitled(const std::string& wanted);
    bool isViewable(Window window);
    // The children of `window`, bottom to top; none if it is gone.
    std::vector<Window> children(Window window);
    // The window `window` is a child of: the root, or a window manager's frame; none if it is
    // gone.
    Window parent(Window window);
    Geometry geometry(Window window);
    // The 32-bit items of the property `name` of `window`, when it is set with type `type`
    // (XA_CARDINAL, XA_WINDOW, ...); none otherwise.
    std::vector<long> property32(Window window, const char* name, Atom type);
    // Whether an EWMH window manager manages the screen: the check window the root names is
    // there and names itself, which it no longer does once that window manager is gone.
    bool windowManagerRunning();
    // Waits until the window manager has handled everything that reached it before this call:
    // it answers a _NET_REQUEST_FRAME_EXTENTS for a window of ours in its turn. False if no
    // answer came in `timeout`, or at once where no window manager says it answers that.
    bool waitForWindowManager(milliseconds timeout);
    // The frame a window manager says it put around `window` (_NET_FRAME_EXTENTS), if any.
    std::optional<Extents> frameExtents(Window window);

    // The server's clients, as X-Resource (what xrestop reads) reports them: each one's
    // process id where the server knows it (-1 where not, as over TCP), and how many
    // resources (windows, pixmaps, graphics contexts, ...) all of them hold.
    std::vector<long> clientPids();
    long resourceTotal();

  private:
    void requireXTest() const;
    void note(const XEvent& event);
    void sendToRoot(Window window, const char* messageType, long first, long second);
    // The first window of the tree, from the root down, that is `wanted`.
    std::optional<Window> searchTree(const std::function<bool(Window)>& wanted);

    Display* display_ = nullptr;
    bool abandoned_ = false;
    bool hasXTest_ = false;
    int damageEventBase_ = -1;
    int damageReports_ = 0;
};

}  // namespace xdriver
