// Figures of a program in its window on a real X server, taken the way a person meets it:
// start-up to the first correct frame, a key press to the changed pixel, a fast drag to the
// frame that shows where it ended, CPU used while idle, and peak resident memory.
#pragma once

#include <string>
#include <vector>

#include "x_client.h"
#include "xvfb_server.h"

namespace bench {

enum class Subject { Program, Floor };

struct SessionFigures {
    std::vector<double> keyLatencyMs;  // one per key press
    double dragSettleMs = 0.0;         // last motion sent to the last frame it caused
    bool dragExact = false;            // that frame shows the shape exactly where it should be
    long idleTicks = 0;                // user and system clock ticks in 3 s of idleness
    long peakResidentKiB = 0;          // VmHWM at the end of the run
};

class WindowFigures {
  public:
    WindowFigures(std::string programPath, std::string floorPath);

    // Spawn to the first correct frame on screen, in milliseconds.
    double startUpMs(Subject subject);
    // A whole session: idle cost, key latency, drag tracking and peak memory.
    SessionFigures session(Subject subject, int keyPresses, int dragMotions);

  private:
    const std::string& pathOf(Subject subject) const;
    void waitForNoWindow();

    std::string programPath_;
    std::string floorPath_;
    xdriver::XvfbServer server_;
    xdriver::XClient client_;
};

}  // namespace bench
