#include "handler_costs.h"

#include <benchmark/benchmark.h>

#include <map>

#include "gl_recorder.h"
#include "glut_api.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "scene/draw_scene.h"
#include "scene/scene_state.h"

namespace {

// The recorder keeps every call until cleared; clearing keeps its buffer, so after the first
// rounds nothing is allocated and only the handler and the fake's push remain.
void fresh() {
    sceneState = SceneState{};
    gl_recorder::clear();
}

void onKeyColour(benchmark::State& state) {
    fresh();
    for (auto _ : state) {
        onKey('g', 0, 0);
        gl_recorder::clear();
    }
}

void onKeyOther(benchmark::State& state) {
    fresh();
    for (auto _ : state) {
        onKey('x', 0, 0);
        gl_recorder::clear();
    }
}

void onMouseButtonLeftPressInside(benchmark::State& state) {
    fresh();
    for (auto _ : state) {
        onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 75, 75);
        gl_recorder::clear();
    }
}

void onMouseButtonLeftPressOutside(benchmark::State& state) {
    fresh();
    for (auto _ : state) {
        onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 200);
        gl_recorder::clear();
    }
}

void onMouseButtonRightPressInside(benchmark::State& state) {
    fresh();
    for (auto _ : state) {
        // The tilt happens once; later rounds measure the press on a diamond.
        onMouseButton(GLUT_RIGHT_BUTTON, GLUT_DOWN, 75, 75);
        gl_recorder::clear();
    }
}

void onMouseButtonLeftRelease(benchmark::State& state) {
    fresh();
    for (auto _ : state) {
        onMouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 75, 75);
        gl_recorder::clear();
    }
}

void onMouseDragDragging(benchmark::State& state) {
    fresh();
    onMouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 75, 75);
    int x = 75;
    for (auto _ : state) {
        // Back and forth, so the bounds stay small whole numbers.
        x = x == 75 ? 76 : 75;
        onMouseDrag(x, 75);
        gl_recorder::clear();
    }
}

void onMouseDragIdle(benchmark::State& state) {
    fresh();
    for (auto _ : state) {
        onMouseDrag(80, 80);
        gl_recorder::clear();
    }
}

void drawSceneFrame(benchmark::State& state) {
    fresh();
    for (auto _ : state) {
        drawScene();
        gl_recorder::clear();
    }
}

class Collector : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context& /*context*/) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                costs[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            }
        }
    }

    std::map<std::string, std::vector<double>> costs;
};

}  // namespace

namespace bench {

std::vector<HandlerCost> measureHandlerCosts() {
    const std::vector<std::pair<const char*, void (*)(benchmark::State&)>> cases = {
        {"onKey, colour key", onKeyColour},
        {"onKey, other key", onKeyOther},
        {"onMouseButton, left press inside", onMouseButtonLeftPressInside},
        {"onMouseButton, left press outside", onMouseButtonLeftPressOutside},
        {"onMouseButton, right press", onMouseButtonRightPressInside},
        {"onMouseButton, left release", onMouseButtonLeftRelease},
        {"onMouseDrag, dragging", onMouseDragDragging},
        {"onMouseDrag, not dragging", onMouseDragIdle},
        {"drawScene, one frame", drawSceneFrame},
    };
    for (const auto& [name, function] : cases) {
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kNanosecond)->Repetitions(5);
    }
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::ClearRegisteredBenchmarks();

    std::vector<HandlerCost> result;
    result.reserve(cases.size());
    for (const auto& [name, function] : cases) {
        result.push_back({name, collector.costs[name]});
    }
    return result;
}

}  // namespace bench
