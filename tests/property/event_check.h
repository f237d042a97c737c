// Feeds input events to the real handlers (against the recording fake) and checks, after
// each one, every invariant the scene must keep and that its state equals the tests' model.
// Shared by the seeded property test and the fuzzer, so both judge by the same rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scene/scene_state.h"
#include "scene_model.h"

namespace property {

struct Event {
    enum class Kind { Key, Button, Motion };
    Kind kind = Kind::Key;
    unsigned char key = 0;
    int button = 0;  // GLUT's numbers: 0 left, 1 middle, 2 right, 3 and 4 the wheel
    int state = 0;   // GLUT_DOWN 0, GLUT_UP 1
    int x = 0;       // the pointer, as X can report it: -32768 to 32767
    int y = 0;
};

std::string describe(const Event& event);

// What the event does to the model, which knows nothing of the program's code.
void applyToModel(scene_model::SceneModel& model, const Event& event);

class Checker {
  public:
    // Starts both the program's scene and the model afresh.
    Checker();

    // Empty when every invariant held after the event; otherwise what broke.
    std::optional<std::string> step(const Event& event);

    const scene_model::SceneModel& model() const { return model_; }

  private:
    scene_model::SceneModel model_;
};

struct Failure {
    std::size_t index;  // of the event after which the check failed
    std::string message;
};

// Runs `events` through a fresh Checker and stops at the first failure.
std::optional<Failure> run(const std::vector<Event>& events);

// The failing prefix of `events` made smaller: first cut at the failure, then events dropped
// one at a time for as long as what remains still fails.
std::vector<Event> shrink(std::vector<Event> events);

// Reads bytes as events, six to an event, for the fuzzer. A flag bit places the pointer
// relative to the shape's current bounds in `model`, so presses inside it are easy to reach.
std::optional<Event> decode(const std::uint8_t* bytes, std::size_t size,
                            const scene_model::SceneModel& model);
inline constexpr std::size_t EncodedEventSize = 6;

}  // namespace property
