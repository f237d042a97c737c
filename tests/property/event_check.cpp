#include "event_check.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

#include "gl_recorder.h"
#include "glut_api.h"
#include "input/keyboard.h"
#include "input/mouse.h"
#include "scene/draw_scene.h"
#include "scene_state_text.h"

namespace property {

namespace {

// Exact, without a tolerance: a component that is off by one rounding step counts as another
// colour.
bool operator==(const scene_model::ShapeColour& a, const scene_model::ShapeColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Works below zero too: the floor of -10.5 is -11, so it fails. A NaN equals nothing, itself
// included, and fails as well.
bool whole(float value) {
    return std::floor(value) == value;
}

std::string describeModel(const scene_model::SceneModel& m) {
    std::ostringstream text;
    text << "colour (" << m.colour.red << "," << m.colour.green << "," << m.colour.blue
         << ") bounds (" << m.left << "," << m.top << ")-("
         << m.left + scene_model::SceneModel::Size << "," << m.top + scene_model::SceneModel::Size
         << ") " << (m.diamond ? "Diamond" : "Rectangle") << (m.dragging ? " dragging" : "");
    return text.str();
}

// The frame the model implies, as the fake records it.
std::vector<gl_recorder::Call> expectedFrame(const scene_model::SceneModel& m) {
    using gl_recorder::Function;
    // The order counts, because step compares the two lists element by element: clear, colour, one
    // polygon from Begin to End, flush.
    std::vector<gl_recorder::Call> frame{
        {Function::Clear, {GL_COLOR_BUFFER_BIT, 0.0, 0.0}},
        {Function::Color3f, {m.colour.red, m.colour.green, m.colour.blue}},
        {Function::Begin, {GL_POLYGON, 0.0, 0.0}}};
    const auto corners = m.corners();
    std::transform(
        corners.begin(), corners.end(), std::back_inserter(frame),
        [](const scene_model::Corner& c) {
            return gl_recorder::Call{Function::Vertex2i, {double(c.x), double(c.y), 0.0}};
        });
    frame.insert(frame.end(), {{Function::End, {}}, {Function::Flush, {}}});
    return frame;
}

}  // namespace

std::string describe(const Event& e) {
    std::ostringstream text;
    switch (e.kind) {
        case Event::Kind::Key:
            // The cast prints the key's code, so control characters and codes above 127 stay
            // readable.
            text << "onKey(" << static_cast<int>(e.key) << ", " << e.x << ", " << e.y << ")";
            break;
        case Event::Kind::Button:
            text << "onMouseButton(" << e.button << ", " << e.state << ", " << e.x << ", " << e.y
                 << ")";
            break;
        case Event::Kind::Motion:
            text << "onMouseDrag(" << e.x << ", " << e.y << ")";
            break;
    }
    return text.str();
}

void applyToModel(scene_model::SceneModel& model, const Event& e) {
    switch (e.kind) {
        case Event::Kind::Key:
            model.key(e.key);
            break;
        case Event::Kind::Button:
            // Any state other than GLUT_DOWN reaches the model as a release.
            model.button(e.button, e.state == GLUT_DOWN, e.x, e.y);
            break;
        case Event::Kind::Motion:
            model.motion(e.x, e.y);
            break;
    }
}

Checker::Checker() {
    // The scene is global and outlives a Checker, so without this reset a run would start from
    // whatever the last one left; model_ starts afresh by its own construction.
    sceneState = SceneState{};
    gl_recorder::clear();
}

std::optional<std::string> Checker::step(const Event& e) {
    const SceneState before = sceneState;
    gl_recorder::clear();
    switch (e.kind) {
        case Event::Kind::Key:
            onKey(e.key, e.x, e.y);
            break;
        case Event::Kind::Button:
            onMouseButton(e.button, e.state, e.x, e.y);
            break;
        case Event::Kind::Motion:
            onMouseDrag(e.x, e.y);
            break;
    }
    applyToModel(model_, e);
    const SceneState& s = sceneState;

    const auto& calls = gl_recorder::recorded();
    if (calls.size() != 1 || calls.front().function != gl_recorder::Function::PostRedisplay) {
        return "the handler did not make exactly one redisplay request and nothing else";
    }
    constexpr float Side = scene_model::SceneModel::Size;
    if (s.right - s.left != Side || s.bottom - s.top != Side || !whole(s.left) || !whole(s.top)) {
        return "the bounds are no longer a whole square of the model's side, " +
               std::to_string(scene_model::SceneModel::Size) + ": " + describe(s);
    }
    if (before.shapeMode == ShapeMode::Diamond && s.shapeMode != ShapeMode::Diamond) {
        return "the diamond turned back into a rectangle";
    }
    if (!before.dragging && s.dragging) {
        const bool dragPress = e.kind == Event::Kind::Button &&
                               e.button == scene_model::DragButton && e.state == GLUT_DOWN;
        const auto x = static_cast<float>(e.x);
        const auto y = static_cast<float>(e.y);
        const bool strictlyInside = before.shapeMode == ShapeMode::Rectangle && before.left < x &&
                                    x < before.right && before.top < y && y < before.bottom;
        if (!dragPress || !strictlyInside) {
            return "a drag started other than by a press of the model's DragButton strictly "
                   "inside a rectangle";
        }
    }

    const SceneState snapshot = sceneState;
    gl_recorder::clear();
    drawScene();
    if (!(snapshot == sceneState)) {
        return "drawing changed the state";
    }
    if (gl_recorder::recorded() != expectedFrame(model_)) {
        std::string drawn;
        for (const std::string& call : gl_recorder::calls()) {
            drawn += " " + call;
        }
        return "the frame differs from the model's; the model: " + describeModel(model_) +
               "; drawn:" + drawn;
    }

    const bool sameAsModel =
        scene_model::ShapeColour{s.red, s.green, s.blue} == model_.colour &&
        s.left == static_cast<float>(model_.left) && s.top == static_cast<float>(model_.top) &&
        (s.shapeMode == ShapeMode::Diamond) == model_.diamond && s.dragging == model_.dragging &&
        (!s.dragging || (s.lastMouseX == model_.lastX && s.lastMouseY == model_.lastY));
    if (!sameAsModel) {
        return "the state " + describe(s) + " differs from the model's " + describeModel(model_);
    }
    return std::nullopt;
}

std::optional<Failure> run(const std::vector<Event>& events) {
    Checker checker;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (auto message = checker.step(events[i])) {
            return Failure{i, *message};
        }
    }
    return std::nullopt;
}

std::vector<Event> shrink(std::vector<Event> events) {
    auto failure = run(events);
    if (!failure) {
        return events;
    }
    // The index is that of the failing event itself, so a failure at index 4 keeps five events.
    events.resize(failure->index + 1);
    // Goes from the last event to the first, so a removal does not shift the positions still to be
    // tried. An empty sequence cannot fail, so at least one event remains.
    for (std::size_t i = events.size(); i-- > 0;) {
        std::vector<Event> fewer = events;
        fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
        if (auto still = run(fewer)) {
            // Without the dropped event the failure may come earlier, and with another message;
            // any failure counts, and what follows it is cut.
            fewer.resize(still->index + 1);
            events = fewer;
            // The cut can leave fewer than i events. With i at 7 and a new failure at index 3,
            // four events remain, i becomes 4 and the next one tried is 3; without this, erase
            // would be given a position past the end.
            i = std::min(i, events.size());
        }
    }
    return events;
}

std::optional<Event> decode(const std::uint8_t* bytes, std::size_t size,
                            const scene_model::SceneModel& model) {
    // The caller must check for the empty result, or pass at least EncodedEventSize bytes as the
    // fuzzer's loop does.
    if (size < EncodedEventSize) {
        return std::nullopt;
    }
    const auto int16At = [bytes](std::size_t i) {
        // Low byte first. The cast to 16 bits restores the sign: two bytes of 0xFF make 65535,
        // which becomes -1.
        return static_cast<int>(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    };
    Event e;
    const unsigned kind = bytes[0] & 0x3U;
    // Two bits give four values, and both 2 and 3 mean motion.
    e.kind = kind == 0 ? Event::Kind::Key : kind == 1 ? Event::Kind::Button : Event::Kind::Motion;
    // The shift keeps all six upper bits, so the button also depends on the state bit and the
    // near-the-shape bit: 0x20 gives 8 % 5 = 3 with state 1.
    e.button = (bytes[0] >> 2) % 5;
    e.state = (bytes[0] >> 5) & 1;
    e.key = bytes[5];
    // In this branch bytes 2 and 4 go unused, as one signed byte is enough for each offset.
    if ((bytes[0] & 0x80U) != 0) {
        // Near the shape: offsets of -128 to 127 from its top-left corner.
        e.x = std::clamp(model.left + static_cast<std::int8_t>(bytes[1]), -32768, 32767);
        e.y = std::clamp(model.top + static_cast<std::int8_t>(bytes[3]), -32768, 32767);
    } else {
        e.x = int16At(1);
        e.y = int16At(3);
    }
    return e;
}

}  // namespace property
