// The pieces that drive the real program as a person would: X servers and helper processes
// of the tests' own, the program started with its output captured, and a client connection
// that finds its window by title wherever a window manager put it, sends input and reads
// pixels back. Everything started here is stopped by pid in a destructor, so a failing test
// leaves nothing behind.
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

// This process's environment, as NAME=value strings.
std::vector<std::string> currentEnvironment();
// The same with the variables in `changes` set ("NAME=value") or removed ("NAME=").
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

// A file of its own in the temporary folder, to be written by a child process.
std::string makeTempFile(const char* stem);

// A private folder (mode 0700) in the temporary folder, removed with all it holds.
class TempFolder {
  public:
    explicit TempFolder(const char* stem);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// A helper of the tests (a window manager, a compositor) with its output in `logPath`. It is
// asked to end (SIGTERM) when this goes, so it can tidy its sockets, and killed if it lingers.
class HelperProcess {
  public:
    HelperProcess(std::vector<std::string> words, std::vector<std::string> environment,
                  const std::string& logPath);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool running();

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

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

// What GLX says of the visual a window was made with.
struct GlxMode {
    bool rgba = false;
    bool doubleBuffered = false;
    int depthBits = 0;
    int stencilBits = 0;
    int alphaBits = 0;
};

// A client connection of the test's own to a server. Every event read on it passes through
// one place, which counts the redraws of watched windows and notes their sizes, so that no
// wait swallows what another wait is looking for.
class XClient {
  public:
    explicit XClient(const std::string& displayName);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    Display* display() const { return display_; }

    // Keyboard focus to `window`, as a window manager would give it. Only where no window
    // manager runs: one that does may answer by taking the focus away altogether.
    void focus(Window window);
    Window focusedWindow();

    // Input as the X server's own devices make it (XTEST), at root-window coordinates. Each
    // returns once the server has taken the event.
    void fakeKey(KeySym keysym, bool down);
    void fakeMotion(int rootX, int rootY);
    void fakeButton(unsigned int button, bool down);

    // Counts the window's redraws (the server reports every flush to it as damage) and
    // follows its size.
    void watchWindow(Window window);
    int damageCount();
    // Blocks until the count of redraws passes `seen`; when that happened, if in time.
    std::optional<Clock::time_point> awaitDamage(int seen, milliseconds timeout);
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

    // A plain window of the test's own, mapped at (x, y) on the screen with a white
    // background; a window manager is asked to keep it there.
    Window createWindow(const Geometry& at, const std::string& title);
    void destroyWindow(Window window);

    // The viewable window titled `wanted`, wherever in the tree a window manager put it.
    std::optional<Window> findWindow(const std::string& wanted,
                                     milliseconds timeout = DefaultTimeout,
                                     milliseconds interval = DefaultPollInterval);
    std::string title(Window window);
    bool isViewable(Window window);
    // The children of `window`, bottom to top; none if it is gone.
    std::vector<Window> children(Window window);
    Geometry geometry(Window window);
    // The frame a window manager says it put around `window` (_NET_FRAME_EXTENTS), if any.
    std::optional<Extents> frameExtents(Window window);
    std::optional<GlxMode> glxMode(Window window);
    // The window's pixels as they are on screen now; nullopt if it cannot be read (gone).
    std::optional<Image> capture(Window window);

  private:
    void requireXTest() const;
    void note(const XEvent& event);
    void sendToRoot(Window window, const char* messageType, long first, long second);

    Display* display_ = nullptr;
    bool hasXTest_ = false;
    int damageEventBase_ = -1;
    int damageCount_ = 0;
};

}  // namespace e2e
