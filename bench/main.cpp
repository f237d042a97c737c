// Runs the program and the floor side by side on one X server, runs interleaved, and prints
// one table: each figure's median and range for both, and their ratio.
// Usage: bench_figures PROGRAM FLOOR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "handler_costs.h"
#include "window_figures.h"

namespace {

// For each subject, five sessions of 50 presses give 5 first-press figures and 5 × 49 = 245 later
// ones, while start-up is measured 15 times in processes of its own.
constexpr int StartUpRuns = 15;
constexpr int Sessions = 5;
constexpr int KeyPressesPerSession = 50;
constexpr int DragMotions = 500;

// The spread of one list of figures; every field stays zero when the list was empty.
struct Summary {
    double median = 0.0;
    double low = 0.0;
    double high = 0.0;
    double p95 = 0.0;
};

// Takes its own copy because it sorts: the caller's list keeps the order in which the figures were
// measured.
Summary summarise(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    if (values.empty()) {
        return {};
    }
    // Picks the nearest ranked value and never averages two. Of 15 values, 0.5 gives index 7, the
    // eighth, and 0.95 gives 13.3, so index 13. The list must not be empty, or size() - 1 would
    // wrap around, hence the early return above.
    const auto at = [&](double fraction) {
        return values[static_cast<std::size_t>(
            std::lround(fraction * static_cast<double>(values.size() - 1)))];
    };
    return {at(0.5), values.front(), values.back(), at(0.95)};
}

std::string range(const Summary& s, int decimals) {
    // snprintf cuts a longer text to fit, so the buffer bounds the cell whatever the figures are.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f (%.*f-%.*f)", decimals, s.median, decimals, s.low,
                  decimals, s.high);
    return text;
}

void row(const std::string& figure, const std::string& program, const std::string& floor,
         const std::string& ratio) {
    std::printf("%-52s %-22s %-22s %s\n", figure.c_str(), program.c_str(), floor.c_str(),
                ratio.c_str());
}

// A floor of zero is possible, for instance in idle ticks, and must not be divided by: 0 against 0
// gives "-", 3 against 0 gives "inf", and 3 against 2 gives "1.500".
std::string ratio(double program, double floor) {
    if (floor == 0.0) {
        return program == 0.0 ? "-" : "inf";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", program / floor);
    return text;
}

// The ratio is that of the two medians, not a median of ratios between paired runs.
void compare(const std::string& figure, const std::vector<double>& program,
             const std::vector<double>& floor, int decimals) {
    const Summary p = summarise(program);
    const Summary f = summarise(floor);
    row(figure, range(p, decimals), range(f, decimals), ratio(p.median, f.median));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " PROGRAM FLOOR\n";
        return 2;
    }
    using bench::Subject;
    bench::WindowFigures figures(argv[1], argv[2]);

    // Index 0 is the program and 1 the floor, from the order of the enumerators in Subject; the
    // calls that print the table rely on the same order.
    std::vector<double> startUp[2];
    for (int run = 0; run < StartUpRuns; ++run) {
        // Taking the subjects by turns spreads a slow change in the machine's load over both
        // instead of charging it to one.
        for (const Subject subject : {Subject::Program, Subject::Floor}) {
            startUp[static_cast<int>(subject)].push_back(figures.startUpMs(subject));
        }
    }

    std::vector<double> firstKey[2];
    std::vector<double> latency[2];
    std::vector<double> drag[2];
    std::vector<double> idle[2];
    std::vector<double> memory[2];
    // One inexact session turns the flag false for good, so "yes" in the table means that every
    // session ended exactly.
    bool exact[2] = {true, true};
    for (int session = 0; session < Sessions; ++session) {
        for (const Subject subject : {Subject::Program, Subject::Floor}) {
            const int i = static_cast<int>(subject);
            const bench::SessionFigures r =
                figures.session(subject, KeyPressesPerSession, DragMotions);
            // The first key of a session also pays for loading the keyboard map (both do).
            firstKey[i].push_back(r.keyLatencyMs.front());
            latency[i].insert(latency[i].end(), r.keyLatencyMs.begin() + 1, r.keyLatencyMs.end());
            drag[i].push_back(r.dragSettleMs);
            idle[i].push_back(static_cast<double>(r.idleTicks));
            memory[i].push_back(static_cast<double>(r.peakResidentKiB) / 1024.0);
            exact[i] = exact[i] && r.dragExact;
        }
    }

    row("figure: median (min-max)", "program", "floor", "program/floor");
    compare("start-up to first frame, ms (" + std::to_string(StartUpRuns) + " runs)", startUp[0],
            startUp[1], 1);
    compare("key to pixel, first press of a session, ms", firstKey[0], firstKey[1], 2);
    compare("key to pixel, later presses, ms (" + std::to_string(latency[0].size()) + " each)",
            latency[0], latency[1], 2);
    char p95[2][32];
    for (int i = 0; i < 2; ++i) {
        std::snprintf(p95[i], sizeof p95[i], "%.2f", summarise(latency[i]).p95);
    }
    row("key to pixel, later presses, p95, ms", p95[0], p95[1],
        ratio(summarise(latency[0]).p95, summarise(latency[1]).p95));
    compare("drag: last of " + std::to_string(DragMotions) + " motions to last frame, ms", drag[0],
            drag[1], 2);
    row("drag: final frame exact", exact[0] ? "yes" : "NO", exact[1] ? "yes" : "NO", "");
    compare("idle 3 s after first frame, CPU ticks", idle[0], idle[1], 0);
    compare("peak resident memory (VmHWM), MiB", memory[0], memory[1], 2);

    // The handlers run in this process against the fake GL, so the floor has no figure to compare
    // with. They are measured only after the window sessions are over.
    for (const bench::HandlerCost& cost : bench::measureHandlerCosts()) {
        const Summary s = summarise(cost.nanoseconds);
        row(cost.name + ", ns (fake GL)", range(s, 1), "-", "");
    }
    return 0;
}
