// What a test keeps to explain its failure: the logs of the X servers and window managers it
// started and the pictures of a check that failed, in a folder of each run's own (named by
// when it started) in the test's folder, named as ctest names the test, under
// $RECT_TEST_OUTPUT (./test-output when unset). A run's folder goes when the test passes, and
// no run touches another's. With no test under way (the benchmark, the screenshot tool) nothing is
// kept: logs are temporary files, removed with their owner.
#pragma once

#include <optional>
#include <string>

namespace live_program::evidence {

// Starts keeping evidence for the test named `testName`, in a new folder of this run's.
void begin(const std::string& testName);
// Ends it: the folder stays when `keep`, else it is removed.
void end(bool keep);
// The path of a new, empty file called `name` in the test's folder; none when no test is
// under way.
std::optional<std::string> newFile(const std::string& name);
// 1, 2, 3, ... within a test, to tell apart the files of several desktops or checks.
int nextNumber();

}  // namespace live_program::evidence

namespace live_program {

// A helper's log: in the test's folder, or a temporary file that goes with this.
class LogFile {
  public:
    explicit LogFile(const std::string& name);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool temporary_ = false;
};

}  // namespace live_program
