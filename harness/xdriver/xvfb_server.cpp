#include "xvfb_server.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "environment.h"
#include "system_error.h"

namespace xdriver {

XvfbServer::XvfbServer(ScreenSizeInPixels screen, Listen listen, const std::string& logPath)
    : logPath_(logPath) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw systemError("pipe2");
    }
    // Only the write end goes to Xvfb, which writes its display number there when ready.
    const std::string size =
        std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
    try {
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     size, listen == Listen::AlsoTcp ? "-listen" : "-nolisten",
                                     "tcp", "-noreset"},
            environmentWith({}), Streams{logPath, logPath, fds[1]});
    } catch (const std::runtime_error& error) {
        close(fds[0]);
        close(fds[1]);
        throw std::runtime_error(std::string(error.what()) + " (is the xvfb package installed?)");
    }
    close(fds[1]);

    // The number ends with a newline; the pipe closes early where Xvfb ends first.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string number;
    Pace pace{milliseconds{100}};
    pace.wakeFd = fds[0];
    const bool said = waitUntil(
        [&] {
            char buffer[16];
            const ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got > 0) {
                number.append(buffer, static_cast<std::size_t>(got));
            }
            return got == 0 || (!number.empty() && number.back() == '\n');
        },
        std::chrono::seconds(20), pace);
    close(fds[0]);
    if (!said) {
        process_.reset();
        throw std::runtime_error("Xvfb said no display in " +
                                 std::to_string(stretched(std::chrono::seconds(20)).count()) +
                                 " ms (its log: " + logPath + ")");
    }
    if (number.empty() || number.back() != '\n') {
        const auto ended = process_->howItEnded();
        process_.reset();
        throw std::runtime_error(
            "Xvfb did not start: " + ended.value_or("it did not say its display") +
            " (its log: " + logPath + ")");
    }
    number.pop_back();
    displayName_ = ":" + number;
    socketPath_ = "/tmp/.X11-unix/X" + number;
    struct stat socket {};
    if (stat(socketPath_.c_str(), &socket) == 0) {
        socketFile_ = {socket.st_dev, socket.st_ino};
    }
}

void XvfbServer::watch(const std::string& who) {
    if (process_) {
        process_->watch(who, [this] { return "its log: " + logPath_; });
    }
}

XvfbServer::~XvfbServer() {
    kill();
}

void XvfbServer::kill() {
    if (!process_) {
        return;
    }
    process_.reset();
    // Killed, Xvfb leaves its socket's file behind (it takes no lock file with -displayfd).
    // Another user's server cannot replace a file of this user's in the sticky socket folder,
    // and weston's Xwayland, which picks its display by lock files alone, then fails to start:
    // so the file goes, unless a server started since has already put its own there.
    struct stat socket {};
    if (socketFile_ && stat(socketPath_.c_str(), &socket) == 0 &&
        socketFile_ == std::make_pair(socket.st_dev, socket.st_ino)) {
        unlink(socketPath_.c_str());
    }
}

}  // namespace xdriver
