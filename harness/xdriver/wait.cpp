#include "wait.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace xdriver {

namespace {

// The harness drives its processes from one thread.
std::vector<Watch*>& watches() {
    static std::vector<Watch*> all;
    return all;
}

int pausedWatches = 0;

}  // namespace

double runTimeFactor() {
    static const double factor = [] {
        const char* text = std::getenv("RECT_TIME_FACTOR");
        if (text == nullptr || *text == '\0') {
            return 1.0;
        }
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (*end != '\0' || !(value >= 1.0)) {
            throw std::runtime_error(
                std::string("RECT_TIME_FACTOR is a number of 1 or more, not ") + text);
        }
        return value;
    }();
    return factor;
}

milliseconds stretched(milliseconds timeout) {
    return milliseconds{
        static_cast<milliseconds::rep>(static_cast<double>(timeout.count()) * runTimeFactor())};
}

Watch::Watch(std::function<std::optional<std::string>()> ended) : ended_(std::move(ended)) {
    watches().push_back(this);
}

Watch::~Watch() {
    release();
}

void Watch::release() {
    if (!released_) {
        auto& all = watches();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        released_ = true;
    }
}

WatchesPaused::WatchesPaused() {
    ++pausedWatches;
}

WatchesPaused::~WatchesPaused() {
    --pausedWatches;
}

bool waitUntil(const std::function<bool()>& done, milliseconds timeout, const Pace& pace) {
    const auto deadline = Clock::now() + stretched(timeout);
    while (true) {
        if (done()) {
            return true;
        }
        if (pausedWatches == 0) {
            std::optional<std::string> why;
            // A copy: a watch's own words may come from code that releases another.
            const std::vector<Watch*> all = watches();
            if (std::any_of(all.begin(), all.end(), [&](const Watch* watch) {
                    return (why = watch->ended()).has_value();
                })) {
                throw EndedEarly(*why);
            }
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            return done();
        }
        if (pace.inputWaiting && pace.inputWaiting()) {
            continue;  // `done` reads it
        }
        const auto pause = std::min(pace.interval, std::chrono::ceil<milliseconds>(deadline - now));
        if (pace.wakeFd >= 0) {
            pollfd readable{pace.wakeFd, POLLIN, 0};
            poll(&readable, 1, static_cast<int>(pause.count()));
        } else {
            std::this_thread::sleep_for(pause);
        }
    }
}

}  // namespace xdriver
