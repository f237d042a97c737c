// Files as the harness meets them: temporary files and folders of the tests' own, which go
// with their owner; a file read whole; a command looked up as a shell looks it up.
#pragma once

#include <string>

namespace xdriver {

// The whole of a file, or nothing if it cannot be read.
std::string readFile(const std::string& path);

// Whether `command` names an executable, directly or through PATH.
bool isInstalled(const std::string& command);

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

}  // namespace xdriver
