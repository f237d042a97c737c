// An X server of the tests' own: Xvfb on a display number it picks itself (-displayfd), with
// a 1024 by 768 screen and no window manager, killed by pid when this goes. It listens on its
// local socket, and on TCP as well when asked, as a remote display does.
#pragma once

#include <sys/types.h>

#include <string>

namespace xdriver {

class XvfbServer {
  public:
    enum class Listen { LocalOnly, AlsoTcp };
    explicit XvfbServer(Listen listen = Listen::LocalOnly);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", the local socket's name.
    const std::string& displayName() const { return displayName_; }
    pid_t pid() const { return pid_; }
    // SIGKILL, as a crash of the server would end it.
    void kill();

  private:
    pid_t pid_ = -1;
    std::string displayName_;
};

}  // namespace xdriver
