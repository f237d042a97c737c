#include "handler_costs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "gl_recorder.h"
#include "glut_api.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "scene/draw_scene.h"
#include "scene/scene_state.h"
#include "scene_model.h"

namespace {

struct Case {
    const char* name;
    void (*setUp)();
    void (*call)();
};

void nothing() {}

constexpr scene_model::Corner Inside = scene_model::StartSquare.at(0.5, 0.5);
constexpr scene_model::Corner Outside = scene_model::StartSquare.at(3, 3);

// The model's buttons: the one that drags and the one that tilts.
constexpr int Drags = scene_model::DragButton;
constexpr int Tilts = scene_model::TiltButton;

void pressInside() {
    onMouseButton(Drags, GLUT_DOWN, Inside.x, Inside.y);
}

// Back and forth, so the bounds stay small whole numbers however long the run.
void dragToAndFro() {
    static int x = Inside.x;
    x = x == Inside.x ? Inside.x + 1 : Inside.x;
    onMouseDrag(x, Inside.y);
}

const Case Cases[] = {
    {"onKey, colour key", nothing, [] { onKey('g', 0, 0); }},
    {"onKey, other key", nothing, [] { onKey('x', 0, 0); }},
    {"onMouseButton, drag press inside", nothing, pressInside},
    {"onMouseButton, drag press outside", nothing,
     [] { onMouseButton(Drags, GLUT_DOWN, Outside.x, Outside.y); }},
    // The tilt happens once; later rounds measure the press on a diamond.
    {"onMouseButton, tilt press", nothing,
     [] { onMouseButton(Tilts, GLUT_DOWN, Inside.x, Inside.y); }},
    {"onMouseButton, drag release", nothing,
     [] { onMouseButton(Drags, GLUT_UP, Inside.x, Inside.y); }},
    {"onMouseDrag, dragging", pressInside, dragToAndFro},
    {"onMouseDrag, not dragging", nothing, [] { onMouseDrag(Inside.x + 5, Inside.y + 5); }},
    {"drawScene, one frame", nothing, drawScene},
};

// The recorder keeps every call until cleared; clearing keeps its buffer, so after the first
// rounds nothing is allocated and only the handler and the fake's push remain.
void repeatCase(benchmark::State& state, const Case& c) {
    sceneState = SceneState{};
    c.setUp();
    gl_recorder::clear();
    for (auto _ : state) {
        c.call();
        gl_recorder::clear();
    }
}

// Whether a run ended in an error: Run::error_occurred until Google Benchmark 1.8 (Debian 12's
// is 1.7), Run::skipped since (Debian 13's is 1.9).
template <typename R>
auto failed(const R& run, int /*preferred*/) -> decltype(static_cast<bool>(run.error_occurred)) {
    return run.error_occurred;
}
template <typename R>
bool failed(const R& run, long /*otherwise*/) {
    return run.skipped != 0;
}

class Collector : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context& /*context*/) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !failed(run, 0)) {
                costs[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            }
        }
    }

    std::map<std::string, std::vector<double>> costs;
};

}  // namespace

namespace bench {

std::vector<HandlerCost> measureHandlerCosts() {
    for (const Case& c : Cases) {
        benchmark::RegisterBenchmark(c.name, repeatCase, c)
            ->Unit(benchmark::kNanosecond)
            ->Repetitions(5);
    }
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::ClearRegisteredBenchmarks();

    std::vector<HandlerCost> result(std::size(Cases));
    std::transform(std::begin(Cases), std::end(Cases), result.begin(), [&](const Case& c) {
        return HandlerCost{c.name, collector.costs[c.name]};
    });
    return result;
}

}  // namespace bench
