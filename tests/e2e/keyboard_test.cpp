// Typing at the real window: each colour key of the tests' model, and every other kind of
// key.
#include <X11/keysym.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "program_fixture.h"

namespace {

struct Keystroke {
    KeySym keysym;
    bool shift;
};

using KeyboardTest = ProgramTest;

// The model's colour keys, each typed and then typed with Shift, between keys of every other
// kind; and again from the last, twice each.
std::vector<Keystroke> keystrokes() {
    const std::vector<KeySym> colourKeys = colourKeysyms();
    std::vector<Keystroke> keys;
    for (const KeySym key : colourKeys) {
        keys.push_back({key, false});
        keys.push_back({key, true});
    }
    const KeySym others[] = {XK_x,    XK_space, XK_1,  XK_Escape, XK_Return,
                             XK_Left, XK_Up,    XK_F1, XK_F12,    XK_Shift_L};
    std::transform(std::begin(others), std::end(others), std::back_inserter(keys),
                   [](KeySym other) {
                       return Keystroke{other, false};
                   });
    for (auto key = colourKeys.rbegin(); key != colourKeys.rend(); ++key) {
        keys.push_back({*key, false});
        keys.push_back({*key, false});
    }
    return keys;
}

TEST_F(KeyboardTest, OnlyTheLowerCaseColourKeysRecolourAndOtherKeysChangeNothing) {
    for (const Keystroke& k : keystrokes()) {
        SCOPED_TRACE(testing::Message() << (k.shift ? "shift+" : "") << XKeysymToString(k.keysym));
        app->typeKey(k.keysym, k.shift);
        EXPECT_MODEL_PICTURE();
    }
    const auto& first = scene_model::ColourKeys.front().colour;
    ASSERT_SCENARIO(app->model.colour.red == first.red && app->model.colour.green == first.green &&
                    app->model.colour.blue == first.blue);
}

}  // namespace
