// Typing at the real window: the three colour keys, and every other kind of key.
#include <X11/keysym.h>

#include "program_fixture.h"

namespace {

struct Keystroke {
    KeySym keysym;
    bool shift;
};

using KeyboardTest = ProgramTest;

TEST_F(KeyboardTest, OnlyLowerCaseRGBRecolourAndOtherKeysChangeNothing) {
    // Order matters: g then b leaves the colour blue, so a capital R or G wrongly taken as a
    // colour key would show. The second b repeats the current colour.
    const Keystroke keys[] = {
        {XK_g, false},      {XK_b, false},       {XK_r, true},   {XK_g, true},
        {XK_x, false},      {XK_space, false},   {XK_1, false},  {XK_Escape, false},
        {XK_Return, false}, {XK_Left, false},    {XK_Up, false}, {XK_F1, false},
        {XK_F12, false},    {XK_Shift_L, false}, {XK_r, false},  {XK_b, false},
        {XK_b, false},      {XK_g, false},
    };
    for (const Keystroke& k : keys) {
        SCOPED_TRACE(testing::Message() << (k.shift ? "shift+" : "") << XKeysymToString(k.keysym));
        app->typeKey(k.keysym, k.shift);
        // Checked after each key, so a failure's trace names the keystroke, and later keys are
        // still tried.
        EXPECT_MODEL_PICTURE();
    }
    // The list ends with g.
    ASSERT_SCENARIO(app->model.colour.green == 1.0F);
}

}  // namespace
