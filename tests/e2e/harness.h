// Drives the real program as a person would: its own Xvfb server, the program started in it
// with its output captured, the window found by title, and its pixels read back. Everything
// started here is stopped by pid in a destructor, so a failing test leaves nothing behind.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

inline constexpr milliseconds DefaultTimeout{5000};

inline constexpr milliseconds DefaultPollInterval{5};

// Calls `done` every `interval` until it is true or `timeout` has passed; returns its last
// answer.
bool pollUntil(const std::function<bool()>& done, milliseconds timeout = DefaultTimeout,
               milliseconds interval = DefaultPollInterval);

// The whole of a file, or nothing if it cannot be read.
std::string readFile(const std::string& path);

// Sends SIGKILL to `pid` (when still running) and reaps it.
void killAndReap(pid_t pid);

// An Xvfb server on a display number it picks itself (-displayfd), with no window manager.
class XvfbServer {
  public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& displayName() const { return displayName_; }

  private:
    pid_t pid_ = -1;
    std::string displayName_;
};

// The program under test, started with `args` after its own name. Its stdout and stderr go
// to files of their own, read back with output().
class ProgramProcess {
  public:
    struct Options {
        std::string executable;
        std::vector<std::string> args;
        std::optional<std::string> display;  // nullopt: DISPLAY is removed from the environment
    };

    explicit ProgramProcess(const Options& options);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // The wait status once the process has ended within `timeout`.
    std::optional<int> waitForExit(milliseconds timeout = DefaultTimeout);
    std::string standardOutput() const;
    std::string standardError() const;

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outPath_;
    std::string errPath_;
};

// A figure in kB from /proc/PID/status ("VmRSS", "VmHWM", ...), if the process is there.
std::optional<long> processStatusKiB(pid_t pid, const std::string& field);

// The path of the built program: $RECT_PROGRAM when set, else the one this build made.
std::string programPath();

struct Rgb {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row from the top-left corner

    const Rgb& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

struct Geometry {
    int x = 0;  // relative to the root window: there is no window manager to reparent it
    int y = 0;
    int width = 0;
    int height = 0;
};

// A client connection of the test's own to the server.
class XClient {
  public:
    explicit XClient(const std::string& displayName);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    Display* display() const { return display_; }

    // Keyboard focus to `window`, as a window manager gives it on click: with no window
    // manager the focus follows the pointer, and typed keys would miss a window the pointer
    // has left.
    void focus(Window window);

    // Input as the X server's own devices make it (XTEST), at root-window coordinates. Each
    // returns once the server has taken the event.
    void fakeKey(KeySym keysym, bool down);
    void fakeMotion(int rootX, int rootY);
    void fakeButton(unsigned int button, bool down);

    // Counts the window's redraws: the server reports every flush to it as damage.
    void watchDamage(Window window);
    int damageCount();
    // Blocks until the count of redraws passes `seen`; when that happened, if in time.
    std::optional<Clock::time_point> awaitDamage(int seen, milliseconds timeout);

    // What a window manager sends when the user closes the window.
    void sendDeleteWindow(Window window);
    void resize(Window window, int width, int height);

    // The mapped top-level window titled `wanted`, once it appears.
    std::optional<Window> findWindow(const std::string& wanted,
                                     milliseconds timeout = DefaultTimeout,
                                     milliseconds interval = DefaultPollInterval);
    std::string title(Window window);
    Geometry geometry(Window window);
    // The window's pixels as they are on screen now; nullopt if it cannot be read (gone).
    std::optional<Image> capture(Window window);

  private:
    Display* display_ = nullptr;
    int damageEventBase_ = 0;
    int damageCount_ = 0;
};

}  // namespace e2e
