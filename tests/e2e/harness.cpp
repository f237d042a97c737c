#include "harness.h"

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
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(),
                   [](std::string& word) { return word.data(); });
    return argv;
}

std::string makeTempFile(const char* stem) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/" +
                       stem + "-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        throw systemError("mkstemp");
    }
    close(fd);
    return path;
}

// A test must outlive a window that vanishes under it (the close test ends the program), so
// X errors are not fatal here; the requests that can fail check their own results.
int ignoreXError(Display* /*display*/, XErrorEvent* /*error*/) {
    return 0;
}

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        variables.emplace_back(*entry);
    }
    return variables;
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
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        throw systemError("fork");
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        if (inherited >= 0) {
            fcntl(inherited, F_SETFD, 0);
        }
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_TRUNC);
        const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execvpe(argv.front(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

}  // namespace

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
        if (Clock::now() >= deadline) {
            return done();
        }
        std::this_thread::sleep_for(interval);
    }
}

void killAndReap(pid_t pid) {
    if (pid <= 0) {
        return;
    }
    kill(pid, SIGKILL);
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
    close(fds[1]);

    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (number.empty() || number.back() != '\n') {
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
        killAndReap(pid_);
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    number.pop_back();
    displayName_ = ":" + number;
}

XvfbServer::~XvfbServer() {
    killAndReap(pid_);
}

ProgramProcess::ProgramProcess(const Options& options)
    : outPath_(makeTempFile("rect-stdout")), errPath_(makeTempFile("rect-stderr")) {
    std::vector<std::string> words{options.executable};
    words.insert(words.end(), options.args.begin(), options.args.end());

    std::vector<std::string> env;
    for (std::string& variable : currentEnvironment()) {
        if (variable.rfind("DISPLAY=", 0) != 0 &&
            variable.rfind("LIBGL_ALWAYS_SOFTWARE=", 0) != 0) {
            env.push_back(std::move(variable));
        }
    }
    if (options.display) {
        env.push_back("DISPLAY=" + *options.display);
    }
    // Mesa's software rasteriser: the same pixels on every machine, GPU or not.
    env.emplace_back("LIBGL_ALWAYS_SOFTWARE=1");

    pid_ = spawn(std::move(words), std::move(env), outPath_, errPath_);
}

ProgramProcess::~ProgramProcess() {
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
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

std::optional<int> ProgramProcess::waitForExit(milliseconds timeout) {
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
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("cannot open display " + displayName);
    }
    int unused = 0;
    if (XTestQueryExtension(display_, &unused, &unused, &unused, &unused) == 0) {
        throw std::runtime_error("the X server has no XTEST extension");
    }
    if (XDamageQueryExtension(display_, &damageEventBase_, &unused) == 0) {
        throw std::runtime_error("the X server has no DAMAGE extension");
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
    if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
        result = name;
        XFree(name);
    }
    return result;
}

std::optional<Window> XClient::findWindow(const std::string& wanted, milliseconds timeout,
                                          milliseconds interval) {
    std::optional<Window> found;
    pollUntil(
        [&] {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children,
                           &count) == 0) {
                return false;
            }
            for (unsigned int i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                if (title(children[i]) == wanted &&
                    XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable) {
                    found = children[i];
                }
            }
            if (children != nullptr) {
                XFree(children);
            }
            return found.has_value();
        },
        timeout, interval);
    return found;
}

Geometry XClient::geometry(Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window, &attributes);
    return {attributes.x, attributes.y, attributes.width, attributes.height};
}

std::optional<Image> XClient::capture(Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) {
        return std::nullopt;
    }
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
        return static_cast<std::uint8_t>(bits >= 8 ? value >> (bits - 8) : value << (8 - bits));
    };
    Image image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.pixels.reserve(static_cast<std::size_t>(image.width) *
                         static_cast<std::size_t>(image.height));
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

void XClient::fakeKey(KeySym keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    if (code == 0) {
        throw std::runtime_error("no key on the keyboard for keysym " + std::to_string(keysym));
    }
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void XClient::fakeMotion(int rootX, int rootY) {
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    XSync(display_, False);
}

void XClient::fakeButton(unsigned int button, bool down) {
    XTestFakeButtonEvent(display_, button, down ? True : False, CurrentTime);
    XSync(display_, False);
}

void XClient::watchDamage(Window window) {
    XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
}

int XClient::damageCount() {
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == damageEventBase_ + XDamageNotify) {
            ++damageCount_;
        }
    }
    return damageCount_;
}

std::optional<Clock::time_point> XClient::awaitDamage(int seen, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        if (damageCount() > seen) {
            return Clock::now();
        }
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        // Sleeps on the connection itself, so the event is seen the moment it arrives.
        pollfd readable{ConnectionNumber(display_), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()) + 1);
    }
}

void XClient::sendDeleteWindow(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void XClient::resize(Window window, int width, int height) {
    XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

}  // namespace e2e
