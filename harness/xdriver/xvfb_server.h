// An X server of the harness's own: Xvfb on a display number it picks itself (-displayfd),
// with a screen of the size asked for and no window manager, killed by pid when this goes. It
// listens on its local socket, and on TCP as well when asked, as a remote display does.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "process.h"

namespace xdriver {

struct ScreenSizeInPixels {
    int width;
    int height;
};

class XvfbServer {
  public:
    enum class Listen { LocalOnly, AlsoTcp };
    // What Xvfb prints goes to `logPath`.
    explicit XvfbServer(ScreenSizeInPixels screen, Listen listen = Listen::LocalOnly,
                        const std::string& logPath = "/dev/null");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", the local socket's name.
    const std::string& displayName() const { return displayName_; }
    // Its process; none once killed.
    ChildProcess* process() { return process_.get(); }
    // Watched (see ChildProcess::watch) as `who`, with the path of its log, until killed.
    void watch(const std::string& who);
    // SIGKILL, as a crash of the server would end it.
    void kill();

  private:
    std::string logPath_;
    std::unique_ptr<ChildProcess> process_;
    std::string displayName_;
    std::string socketPath_;
    // The device and inode of the socket's file as this server made it.
    std::optional<std::pair<dev_t, ino_t>> socketFile_;
};

}  // namespace xdriver
