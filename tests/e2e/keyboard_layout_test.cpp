// The colour keys are characters, not places on the keyboard. Keys are pressed where a person
// presses them (by key code) on keyboards of other layouts, with Caps Lock on and Shift held,
// and with a second layout's group locked; each row says what the key types, and the colour
// must change exactly when that is "r", "g" or "b". A program that read key codes, or folded
// capitals to small letters, would show another colour at some row.
#include <X11/keysym.h>

#include "program_fixture.h"
#include "xtest_input.h"

namespace {

// Key codes of the X servers' evdev keyboard, by the letter a US layout puts there.
enum Key : unsigned int { Q = 24, R = 27, Y = 29, U = 30, O = 32, G = 42, B = 56, N = 57 };

struct Keystroke {
    unsigned int keycode;
    bool shift;
    std::optional<unsigned char> typed;  // none: a character no handler is given
};

struct Layout {
    const char* layout;
    const char* variant;
    bool capsLock;
    unsigned int lockedGroup;  // 1: the second layout of a pair such as "us,ru"
    std::vector<Keystroke> keys;
};

const Layout Layouts[] = {
    {"us", "", false, 0, {{G, false, 'g'}, {R, true, 'R'}, {B, false, 'b'}, {R, false, 'r'}}},
    // Caps Lock gives capitals, and Shift with it small letters again.
    {"us", "", true, 0, {{G, false, 'G'}, {B, true, 'b'}, {R, false, 'R'}}},
    {"fr", "", false, 0, {{Q, false, 'a'}, {G, false, 'g'}, {B, false, 'b'}, {R, false, 'r'}}},
    {"de", "", false, 0, {{Y, false, 'z'}, {G, false, 'g'}, {B, false, 'b'}, {R, false, 'r'}}},
    {"us",
     "dvorak",
     false,
     0,
     {{U, false, 'g'},
      {R, false, 'p'},
      {N, false, 'b'},
      {G, false, 'i'},
      {O, false, 'r'},
      {B, false, 'x'}}},
    // Cyrillic letters, none of which is a character the program is handed.
    {"us,ru", "", false, 1, {{G, false, std::nullopt}, {R, false, std::nullopt}, {B, false, {}}}},
};

TEST(KeyboardLayout, ColourChangesExactlyWhenTheKeyTypesRGOrB) {
    SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    SKIP_UNLESS_THE_DESKTOP_CAN(live_program::Ability::SetKeyboardLayout);
    for (const Layout& layout : Layouts) {
        SCOPED_TRACE(testing::Message() << layout.layout << " " << layout.variant
                                        << (layout.capsLock ? " with Caps Lock" : "")
                                        << (layout.lockedGroup != 0 ? ", second group" : ""));
        live_program::LaunchOptions options;
        options.desktop = live_program::Desktop::start();
        // Before the program starts, as a person's layout is (wine reads it at start-up).
        options.desktop->setKeyboardLayout(layout.layout, layout.variant);
        live_program::LiveProgram app(options);
        if (layout.lockedGroup != 0) {
            xdriver::lockKeyboardGroup(app.input, layout.lockedGroup);
        }
        if (layout.capsLock) {
            app.typeKey(XK_Caps_Lock);
        }
        for (const Keystroke& key : layout.keys) {
            SCOPED_TRACE(
                testing::Message()
                << "key code " << key.keycode << (key.shift ? " with Shift" : "") << " typing "
                << (key.typed ? std::string(1, char(*key.typed)) : std::string("nothing")));
            app.typeKeycode(key.keycode, key.shift, key.typed);
            EXPECT_EQ(app.waitForModelPicture(), "");
        }
    }
}

}  // namespace
