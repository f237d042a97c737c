// How the C++ harness waits: it looks again and again for what it waits for until a deadline
// given for a quiet machine and stretched by the run's factor, and ends at once, throwing, when
// a process it watches has ended, as nothing that process was to do can happen then.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace xdriver {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

inline constexpr milliseconds DefaultTimeout{5000};
// How often a wait that has no event to wake it looks again: often enough that a step barely
// waits longer than it must, seldom enough that a slow program's start-up (seconds under
// emulation) costs the X server and the test little.
inline constexpr milliseconds DefaultPollInterval{20};

// RECT_TIME_FACTOR, 1 when unset: how many times a quiet machine's deadlines each wait here may
// take, on a slow or loaded machine (./test.sh's lanes side by side).
double runTimeFactor();
// `timeout` as a wait spends it: stretched by the run's factor.
milliseconds stretched(milliseconds timeout);

// How a wait spends the time between two looks: a pause of at most `interval`, which input on
// `wakeFd` (an X connection) ends early, and which is skipped where `inputWaiting` says input
// has already been read and waits to be handled.
struct Pace {
    explicit Pace(milliseconds interval = DefaultPollInterval) : interval(interval) {}
    milliseconds interval;
    int wakeFd = -1;
    std::function<bool()> inputWaiting;
};

// What a wait throws when a process it watches has ended: which, and how.
class EndedEarly : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// While it lives, every wait of the harness watches a process: `ended` says how it ended once
// it has, nothing while it runs. A wait throws EndedEarly with those words as soon as it
// finds the process ended. Released, or gone, it is watched no more: for a process that is to
// end (a program whose window is closed, a server killed on purpose).
class Watch {
  public:
    explicit Watch(std::function<std::optional<std::string>()> ended);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    void release();
    std::optional<std::string> ended() const { return ended_(); }

  private:
    std::function<std::optional<std::string>()> ended_;
    bool released_ = false;
};

// While it lives, waits look at no watch: for the waits of destructors, which must not throw.
class WatchesPaused {
  public:
    WatchesPaused();
    ~WatchesPaused();
    WatchesPaused(const WatchesPaused&) = delete;
    WatchesPaused& operator=(const WatchesPaused&) = delete;
};

// Calls `done` until it is true or `timeout` (stretched) has passed, pausing between the calls
// as `pace` says; returns its last answer. Throws EndedEarly when a watched process has ended
// and `done` is still false.
bool waitUntil(const std::function<bool()>& done, milliseconds timeout = DefaultTimeout,
               const Pace& pace = Pace{});

}  // namespace xdriver
