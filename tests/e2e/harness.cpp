/*
 * Starts child processes for the end-to-end tests and drives an X display through a client
 * connection. spawn does the forking; HelperProcess, XvfbServer and ProgramProcess keep the pid it
 * returns, and their destructors end and reap that child. pollUntil asks a condition again until a
 * deadline and carries the process waits and the window search, while waits for X events go
 * through waitForEvent, which sleeps on the connection. XClient methods that change something sync
 * afterwards, so the server has handled the request when they return. watchWindow must come before
 * awaitDamage or resize, because it selects the events they wait for.
 */
#include "harness.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// Reads errno, so it must be called straight after the failing call, before anything else can
// overwrite the value.
std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// The pointers lead into the strings of `words`, which must outlive the result and stay unchanged.
// The vector has one element more than `words`, and that last null is the terminator exec needs.
std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(),
                   [](std::string& word) { return word.data(); });
    return argv;
}

// A test must outlive a window that vanishes under it (the close test ends the program), so
// X errors are not fatal here; the requests that can fail check their own results.
int ignoreXError(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

// Forks and execs `words` (the first looked up in PATH) with `environment`, standard input
// from /dev/null and standard output and error to the files named. `inherited`, unless -1,
// stays open in the child. The child dies with the test process, so not even a crashed test
// leaves a server or a program behind.
pid_t spawn(std::vector<std::string> words, std::vector<std::string> environment,
            const std::string& outPath, const std::string& errPath, int inherited = -1) {
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    const auto argv = argvOf(words);
    const auto envp = argvOf(environment);
    // Taken before fork so that the child can tell whether its parent is still the same process.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        throw systemError("fork");
    }
    if (pid == 0) {
        // The kernel ties this signal to the thread that forked, so the child is also killed if
        // that thread ends before the process does.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died between fork and prctl, and then no death signal would ever
        // come. A changed parent pid shows that, and the child leaves at once.
        if (getppid() != parent) {
            _exit(127);
        }
        if (inherited >= 0) {
            // Clears close-on-exec, which pipe2 set on the descriptor; otherwise exec would close
            // it and the number passed on the command line would mean nothing.
            fcntl(inherited, F_SETFD, 0);
        }
        const int in = open("/dev/null", O_RDONLY);
        // Appending, so that one file can take both streams.
        const int out = open(outPath.c_str(), O_WRONLY | O_APPEND);
        // There is no O_CREAT here, so both output files must exist before spawn is called.
        // makeTempFile creates its file for that reason.
        const int err = open(errPath.c_str(), O_WRONLY | O_APPEND);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // PATH is searched as this process has it, not as `environment` sets it. The call returns
        // only on failure, which the parent then sees as exit status 127 and not as an exception
        // from spawn.
        execvpe(argv.front(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

namespace {

// A name in the temporary folder for mkstemp or mkdtemp to complete.
std::string tempPattern(const char* stem) {
    // An empty TMPDIR counts as unset. With neither set, the stem "rect-stdout" gives
    // "/tmp/rect-stdout-XXXXXX".
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" + stem +
           "-XXXXXX";
}

}  // namespace

std::string makeTempFile(const char* stem) {
    std::string path = tempPattern(stem);
    // mkstemp replaces the X characters inside `path` itself and creates the file, so the name is
    // already taken when it is returned. The descriptor is not needed after that, and the caller
    // has to delete the file.
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        throw systemError("mkstemp");
    }
    close(fd);
    return path;
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        variables.emplace_back(*entry);
    }
    return variables;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    // Everything before the first '=', so "A=b=c" has the name "A".
    const auto nameOf = [](const std::string& variable) {
        return variable.substr(0, variable.find('='));
    };
    std::vector<std::string> result = currentEnvironment();
    // Old entries go first, so a changed variable never appears twice. With the change
    // "DISPLAY=:5", an inherited "DISPLAY=:0" is dropped here and the new string is appended
    // below.
    result.erase(std::remove_if(result.begin(), result.end(),
                                [&](const std::string& variable) {
                                    return std::any_of(changes.begin(), changes.end(),
                                                       [&](const std::string& change) {
                                                           return nameOf(change) ==
                                                                  nameOf(variable);
                                                       });
                                }),
                 result.end());
    // A change such as "DISPLAY=" has done its work once the old entry is erased, so it is not
    // copied in.
    std::copy_if(changes.begin(), changes.end(), std::back_inserter(result),
                 [](const std::string& change) { return change.back() != '='; });
    return result;
}

// mkdtemp makes the folder 0700, as a runtime folder must be.
TempFolder::TempFolder(const char* stem) : path_(tempPattern(stem)) {
    // Fills in the name within path_, so path() gives the finished folder name from here on.
    if (mkdtemp(path_.data()) == nullptr) {
        throw systemError("mkdtemp");
    }
}

TempFolder::~TempFolder() {
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

HelperProcess::HelperProcess(std::vector<std::string> words, std::vector<std::string> environment,
                             const std::string& logPath)
    : pid_(spawn(std::move(words), std::move(environment), logPath, logPath)) {}

HelperProcess::~HelperProcess() {
    // running() also reaps. A child that has already been reaped must not be signalled, because
    // its pid may by now belong to another process.
    if (!running()) {
        return;
    }
    kill(pid_, SIGTERM);
    // Each poll tries to reap the child, so success here means it has ended and left no zombie.
    // After two seconds without that, SIGKILL follows.
    if (!pollUntil([this] { return !running(); }, milliseconds{2000})) {
        killAndReap(pid_);
    }
}

// waitpid reports an ended child just once, so reaped_ remembers it and later calls do not ask
// again.
bool HelperProcess::running() {
    if (!reaped_ && waitpid(pid_, nullptr, WNOHANG) == pid_) {
        reaped_ = true;
    }
    return !reaped_;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool pollUntil(const std::function<bool()>& done, milliseconds timeout, milliseconds interval) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        if (done()) {
            return true;
        }
        // The condition is asked once more after the deadline, so one that came true during the
        // last sleep or a slow check still counts. Even a zero timeout therefore asks at least
        // once.
        if (Clock::now() >= deadline) {
            return done();
        }
        std::this_thread::sleep_for(interval);
    }
}

void killAndReap(pid_t pid) {
    // To kill, 0 means the caller's process group and -1 means every process it may signal, so an
    // unset pid_ must not get through.
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGKILL);
    // A signal can interrupt the wait, which is then repeated. Any other error, such as the child
    // being reaped already, ends the loop.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

XvfbServer::XvfbServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw systemError("pipe2");
    }
    // Only the write end goes to Xvfb, which writes its display number there when ready.
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                  "-nolisten", "tcp", "-noreset"},
                 currentEnvironment(), "/dev/null", "/dev/null", fds[1]);
    // With the parent's copy closed, the read below sees end of file if Xvfb exits early, rather
    // than waiting for the whole time limit.
    close(fds[1]);

    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, so reading goes on until the newline that ends it. Having
    // digits alone is not enough: "1" could be the start of "10".
    while (number.empty() || number.back() != '\n') {
        // Worked out anew in each round, so several short reads share the one limit of 20 seconds.
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        pollfd ready{fds[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[16];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
        // The destructor does not run for an object whose constructor throws, so the child has to
        // be ended here.
        killAndReap(pid_);
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    // Drops the newline: "99\n" becomes the display name ":99".
    number.pop_back();
    displayName_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    killAndReap(pid_);
}

ProgramProcess::ProgramProcess(const Options& options)
    : outPath_(makeTempFile("rect-stdout")), errPath_(makeTempFile("rect-stderr")) {
    // The member initialisers have created both output files by now, as spawn requires.
    std::vector<std::string> words{options.executable};
    words.insert(words.end(), options.args.begin(), options.args.end());

    // Mesa's software rasteriser: the same pixels on every machine, GPU or not.
    auto env =
        environmentWith({"DISPLAY=" + options.display.value_or(""), "LIBGL_ALWAYS_SOFTWARE=1"});
    pid_ = spawn(std::move(words), std::move(env), outPath_, errPath_);
}

ProgramProcess::~ProgramProcess() {
    // A set status_ means that running() has reaped the child, and its pid may have been given to
    // another process.
    if (!status_) {
        killAndReap(pid_);
    }
    unlink(outPath_.c_str());
    unlink(errPath_.c_str());
}

bool ProgramProcess::running() {
    if (status_) {
        return false;
    }
    int status = 0;
    // The status can be collected just once, so it is kept in status_ for waitForExit and the
    // destructor.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

std::optional<int> ProgramProcess::waitForExit(milliseconds timeout) {
    // The result of the poll is not needed: running() fills status_ when the process ends, and it
    // stays empty on a timeout. The value is the raw wait status, to be read with WIFEXITED and
    // its like.
    pollUntil([this] { return !running(); }, timeout);
    return status_;
}

std::string ProgramProcess::standardOutput() const {
    return readFile(outPath_);
}
std::string ProgramProcess::standardError() const {
    return readFile(errPath_);
}

std::optional<long> processStatusKiB(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon and the match at position 0 keep a field from matching a longer name. For
        // "VmRSS:     1234 kB", strtol starts after the colon, skips the blanks and stops before "
        // kB", giving 1234.
        if (line.rfind(field + ":", 0) == 0) {
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return std::nullopt;
}

std::string programPath() {
    if (const char* chosen = std::getenv("RECT_PROGRAM"); chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    return RECT_PROGRAM_PATH;
}

XClient::XClient(const std::string& displayName) {
    // Xlib has one error handler for the whole process, so this affects other connections too.
    // Xlib's own handler would end the test at the first error.
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open display " + displayName);
    }
    int unused = 0;
    hasXTest_ = XTestQueryExtension(display_, &unused, &unused, &unused, &unused) != 0;
    if (XDamageQueryExtension(display_, &damageEventBase_, &unused) == 0) {
        // The mark for a missing extension, which watchWindow and note test for.
        damageEventBase_ = -1;
    }
}

void XClient::requireXTest() const {
    if (!hasXTest_) {
        throw std::runtime_error("the X server has no XTEST extension");
    }
}

XClient::~XClient() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

std::string XClient::title(Window window) {
    char* name = nullptr;
    std::string result;
    // A window without a name and one that is gone both give an empty string.
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

bool XClient::isViewable(Window window) {
    XWindowAttributes attributes{};
    // IsViewable requires the window's ancestors to be mapped too, so a mapped window inside an
    // unmapped frame does not count.
    return XGetWindowAttributes(display_, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::vector<Window> XClient::children(Window window) {
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    // A window can vanish between being listed and being queried; the query then fails and the
    // result is empty, so a walk of the tree simply goes on.
    if (XQueryTree(display_, window, &root, &parent, &list, &count) != 0 && list != nullptr) {
        result.assign(list, list + count);
    }
    if (list != nullptr) {
        XFree(list);
    }
    return result;
}

std::optional<Window> XClient::findWindow(const std::string& wanted, milliseconds timeout,
                                          milliseconds interval) {
    std::optional<Window> found;
    // A window manager puts the window inside a frame of its own, so the whole tree is walked.
    const std::function<void(Window)> search = [&](Window parent) {
        for (const Window child : children(parent)) {
            // Tested before each child, so a match deep in the tree ends the loops at the levels
            // above it as well.
            if (found) {
                return;
            }
            if (title(child) == wanted && isViewable(child)) {
                found = child;
            } else {
                // A window with the right title that is not yet viewable is searched like the
                // others, and the next poll looks at it again.
                search(child);
            }
        }
    };
    pollUntil(
        [&] {
            search(DefaultRootWindow(display_));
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
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // own corner is translated to the root instead. With a borderless frame at (100, 50) and the
    // window at (4, 24) inside it, the result is (104, 74).
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &result.x, &result.y,
                          &child);
    return result;
}

std::optional<Extents> XClient::frameExtents(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    // The length is counted in 32-bit units, so 4 covers left, right, top and bottom, the order in
    // which Extents takes them.
    if (XGetWindowProperty(display_, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) != Success) {
        return std::nullopt;
    }
    std::optional<Extents> extents;
    // A window without the property still yields Success, but with type None, and is turned away
    // here.
    if (type == XA_CARDINAL && format == 32 && count == 4) {
        // Format 32 properties come back as longs, whatever their size on the wire.
        const auto* values = reinterpret_cast<const long*>(data);
        extents = Extents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                          static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    if (data != nullptr) {
        XFree(data);
    }
    return extents;
}

std::optional<GlxMode> XClient::glxMode(Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return std::nullopt;
    }
    XVisualInfo wanted{};
    wanted.visualid = XVisualIDFromVisual(attributes.visual);
    int count = 0;
    XVisualInfo* visual = XGetVisualInfo(display_, VisualIDMask, &wanted, &count);
    if (visual == nullptr) {
        return std::nullopt;
    }
    int usesGl = 0;
    std::optional<GlxMode> mode;
    // glXGetConfig returns 0 on success. The other attributes mean something only for a visual
    // that supports GL, so this one is asked first.
    if (glXGetConfig(display_, visual, GLX_USE_GL, &usesGl) == 0 && usesGl != 0) {
        int rgba = 0;
        int doubleBuffered = 0;
        mode = GlxMode{};
        glXGetConfig(display_, visual, GLX_RGBA, &rgba);
        glXGetConfig(display_, visual, GLX_DOUBLEBUFFER, &doubleBuffered);
        glXGetConfig(display_, visual, GLX_DEPTH_SIZE, &mode->depthBits);
        glXGetConfig(display_, visual, GLX_STENCIL_SIZE, &mode->stencilBits);
        glXGetConfig(display_, visual, GLX_ALPHA_SIZE, &mode->alphaBits);
        mode->rgba = rgba != 0;
        mode->doubleBuffered = doubleBuffered != 0;
    }
    XFree(visual);
    return mode;
}

std::optional<Image> XClient::capture(Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return std::nullopt;
    }
    // The server refuses a window that is not viewable or reaches beyond the screen. ignoreXError
    // keeps that from being fatal, and the null result becomes nullopt.
    XImage* shot = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (shot == nullptr) {
        return std::nullopt;
    }
    // Each mask is a contiguous run of bits; the shift brings its top 8 bits down to a byte.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (((mask >> shift) & 1UL) == 0 && shift < 32) {
            ++shift;
        }
        int bits = 0;
        while (((mask >> (shift + bits)) & 1UL) != 0) {
            ++bits;
        }
        const unsigned long value = (pixel & mask) >> shift;
        // For the mask 0xF800, shift is 11 and bits is 5, so a full channel of 31 becomes 31 << 3
        // = 248, not 255. An 8-bit channel passes through unchanged.
        return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
    };
    Image image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.reserve(static_cast<std::size_t>(image.width) *
                         static_cast<std::size_t>(image.height));
    // Rows outside and columns inside give the order that Image::at relies on when it computes y *
    // width + x.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.pixels.push_back({channel(pixel, shot->red_mask),
                                    channel(pixel, shot->green_mask),
                                    channel(pixel, shot->blue_mask)});
        }
    }
    XDestroyImage(shot);
    return image;
}

void XClient::focus(Window window) {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

// The answer may also be None or PointerRoot, which are not real windows.
Window XClient::focusedWindow() {
    Window focused = None;
    int revert = 0;
    XGetInputFocus(display_, &focused, &revert);
    return focused;
}

void XClient::fakeKey(KeySym keysym, bool down) {
    requireXTest();
    // A keysym is turned into a key, without its modifiers: XK_G presses the same key as XK_g, and
    // Shift has to be faked separately.
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) {
        throw std::runtime_error("no key on the keyboard for keysym " + std::to_string(keysym));
    }
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the event happens at
    // once.
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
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

void XClient::watchWindow(Window window) {
    if (damageEventBase_ < 0) {
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    // Replaces the event mask this connection had on the window, so a window from createWindow no
    // longer reports its clicks and keys here.
    XSelectInput(display_, window, StructureNotifyMask);
    // At this level the server reports each damaged rectangle without waiting for earlier damage
    // to be cleared. One redraw may thus count more than once, and watching a window twice counts
    // its damage twice.
    XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
}

void XClient::note(const XEvent& event) {
    // The counter is shared by the watched windows; the event's window is not looked at.
    if (damageEventBase_ >= 0 && event.type == damageEventBase_ + XDamageNotify) {
        ++damageCount_;
    }
}

int XClient::damageCount() {
    // Empties the queue without blocking. Events other than damage are dropped, so a later
    // waitForEvent will not find them.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        note(event);
    }
    return damageCount_;
}

bool XClient::waitForEvent(const std::function<bool(const XEvent&)>& wanted, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        // The queue must be empty before the poll below: Xlib may already have read events from
        // the socket, which would then not look readable. XPending also flushes requests still
        // waiting to be sent.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            note(event);
            // note has run by now, so `wanted` may rely on an up-to-date damageCount_, as
            // awaitDamage does. Events after the matching one stay in the queue.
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
        // The division cut off the fraction, so one is added: with 3.7 ms left, poll waits up to 4
        // ms and does not wake just short of the deadline. Its result is not needed, as the loop
        // looks at the queue and the clock again.
        poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
}

std::optional<Clock::time_point> XClient::awaitDamage(int seen, milliseconds timeout) {
    // Damage that arrived before this call counts at once. `seen` should be a damageCount() taken
    // before the action that causes the redraw, or a quick redraw would be missed.
    if (damageCount() > seen) {
        return Clock::now();
    }
    if (!waitForEvent([&](const XEvent&) { return damageCount_ > seen; }, timeout)) {
        return std::nullopt;
    }
    return Clock::now();
}

void XClient::sendDeleteWindow(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client has selected.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

// Requests to a window manager go to the root window, as EWMH and ICCCM ask.
void XClient::sendToRoot(Window window, const char* messageType, long first, long second) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, messageType, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    // The event names `window` but is sent to the root, where these two masks bring it to the
    // window manager. The sync shows that the server has passed it on, not that the request was
    // granted.
    XSendEvent(display_, DefaultRootWindow(display_), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display_, False);
}

// Source indication 2: the request comes from a pager or taskbar, that is from the user.
void XClient::requestClose(Window window) {
    sendToRoot(window, "_NET_CLOSE_WINDOW", CurrentTime, 2);
}

void XClient::requestActivate(Window window) {
    // The order is the reverse of _NET_CLOSE_WINDOW: here the source indication comes first and
    // the timestamp second.
    sendToRoot(window, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
}

void XClient::requestIconify(Window window) {
    sendToRoot(window, "WM_CHANGE_STATE", IconicState, 0);
}

// Needs watchWindow on the window first, or no ConfigureNotify reaches this connection. A
// different size granted gives false after the timeout, and so may a window that already has the
// size asked for.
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

Window XClient::createWindow(const Geometry& at, const std::string& title) {
    const int screen = DefaultScreen(display_);
    const Window window =
        XCreateSimpleWindow(display_, DefaultRootWindow(display_), at.x, at.y,
                            static_cast<unsigned>(at.width), static_cast<unsigned>(at.height), 0,
                            BlackPixel(display_, screen), WhitePixel(display_, screen));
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
    // Set before the window is mapped, because a window manager reads the hints when it handles
    // the map request.
    XSetWMNormalHints(display_, window, &hints);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

void XClient::destroyWindow(Window window) {
    XDestroyWindow(display_, window);
    XSync(display_, False);
}

}  // namespace e2e
