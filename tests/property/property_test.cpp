// Seeded random sequences of every input GLUT can deliver, each event checked against the
// model and the invariants. RECT_PROPERTY_SEED picks another seed than the fixed one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <sstream>

#include "event_check.h"

namespace {

using property::Event;

constexpr std::uint64_t FixedSeed = 20261215;
constexpr int Sequences = 400;
constexpr int EventsPerSequence = 300;

std::uint64_t chosenSeed() {
    const char* text = std::getenv("RECT_PROPERTY_SEED");
    return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : FixedSeed;
}

// Pointer positions over X's whole range, but mostly near the shape and on its edges, where
// the interesting decisions are.
class EventSource {
  public:
    explicit EventSource(std::uint64_t seed) : random_(seed) {}

    Event next(const scene_model::SceneModel& model) {
        Event e;
        const int kind = pick(0, 9);
        e.kind = kind < 2 ? Event::Kind::Key : kind < 5 ? Event::Kind::Button : Event::Kind::Motion;
        e.key = static_cast<unsigned char>(pick(0, 255));
        // One key in four a colour key or its capital, which must do nothing.
        if (pick(0, 3) == 0) {
            const auto& colourKey = scene_model::ColourKeys.at(static_cast<std::size_t>(
                pick(0, static_cast<int>(scene_model::ColourKeys.size()) - 1)));
            e.key = pick(0, 1) == 0 ? colourKey.key
                                    : static_cast<unsigned char>(std::toupper(colourKey.key));
        }
        // Mostly the button that drags, one in five the one that tilts, now and then any.
        e.button = pick(0, 3) == 0 ? pick(0, 4) : scene_model::DragButton;
        if (pick(0, 4) == 0) {
            e.button = scene_model::TiltButton;
        }
        e.state = pick(0, 1);
        e.x = coordinate(model.left);
        e.y = coordinate(model.top);
        return e;
    }

  private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // Anywhere X can report; on an edge of the shape; or in and around it.
    int coordinate(int shapeStart) {
        constexpr int Side = scene_model::SceneModel::Size;
        const int how = pick(0, 9);
        if (how < 2) {
            return pick(-32768, 32767);
        }
        const int offset =
            how < 4 ? (pick(0, 1) == 0 ? 0 : Side) : pick(-Side * 4 / 5, Side * 9 / 5);
        return std::clamp(shapeStart + offset, -32768, 32767);
    }

    std::mt19937_64 random_;
};

std::string listing(const std::vector<Event>& events) {
    std::ostringstream text;
    for (std::size_t i = 0; i < events.size(); ++i) {
        text << "  " << i << ": " << property::describe(events[i]) << "\n";
    }
    return text.str();
}

TEST(Property, RandomInputKeepsEveryInvariantAndAgreesWithTheModel) {
    const std::uint64_t seed = chosenSeed();
    EventSource source(seed);
    for (int sequence = 0; sequence < Sequences; ++sequence) {
        // Generated against the model so positions can aim at the shape, then replayed whole.
        std::vector<Event> events;
        scene_model::SceneModel aim;
        for (int i = 0; i < EventsPerSequence; ++i) {
            events.push_back(source.next(aim));
            property::applyToModel(aim, events.back());
        }
        if (const auto failure = property::run(events)) {
            const auto smallest = property::shrink(events);
            FAIL() << "seed " << seed << ", sequence " << sequence << ": " << failure->message
                   << " after event " << failure->index << "\nshortest failing prefix ("
                   << failure->index + 1 << " events), shrunk to " << smallest.size() << ":\n"
                   << listing(smallest) << "rerun with RECT_PROPERTY_SEED=" << seed;
        }
    }
}

}  // namespace
