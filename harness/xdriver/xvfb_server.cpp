#include "xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "process.h"

namespace xdriver {

XvfbServer::XvfbServer(Listen listen, const std::string& logPath) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw systemError("pipe2");
    }
    // Only the write end goes to Xvfb, which writes its display number there when ready.
    const std::string screen =
        std::to_string(ScreenSize.width) + "x" + std::to_string(ScreenSize.height) + "x24";
    pid_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                  listen == Listen::AlsoTcp ? "-listen" : "-nolisten", "tcp", "-noreset"},
                 environmentWith({}), logPath, logPath, fds[1]);
    close(fds[1]);

    std::string number;
    const auto deadline = Clock::now() + stretched(std::chrono::seconds(20));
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
    socketPath_ = "/tmp/.X11-unix/X" + number;
    struct stat socket {};
    if (stat(socketPath_.c_str(), &socket) == 0) {
        socketFile_ = {socket.st_dev, socket.st_ino};
    }
}

XvfbServer::~XvfbServer() {
    kill();
}

void XvfbServer::kill() {
    if (pid_ <= 0) {
        return;
    }
    killAndReap(pid_);
    pid_ = -1;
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
