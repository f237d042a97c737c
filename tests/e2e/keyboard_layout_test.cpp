// The colour keys are characters, not places on the keyboard. On keyboards of other layouts,
// with Caps Lock on and with a second layout's group locked, each of the model's keys is
// pressed where the layout puts it, with and without Shift, and where a US keyboard puts it;
// what each press types is the server's keyboard map's to say, and the colour must change
// exactly when that is a colour key. A program that read key codes, or folded capitals to
// small letters, would show another colour at some press.
#include <X11/keysym.h>

#include <string_view>

#include "program_fixture.h"
#include "xtest_input.h"

namespace {

// Key codes of the X servers' evdev keyboard, by the letter a US layout puts there.
enum Key : unsigned int { Q = 24, R = 27, Y = 29, U = 30, O = 32, G = 42, B = 56, N = 57 };

// Where a US layout puts a letter on the evdev keyboard; none for other characters.
std::optional<unsigned int> usKeycode(unsigned char letter) {
    constexpr std::string_view Rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    constexpr unsigned int RowStarts[] = {24, 38, 52};
    for (std::size_t row = 0; row < std::size(Rows); ++row) {
        if (const auto at = Rows[row].find(static_cast<char>(letter));
            at != std::string_view::npos) {
            return RowStarts[row] + static_cast<unsigned int>(at);
        }
    }
    return std::nullopt;
}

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
    // What some keys type there, as a person reads it off the keyboard: the keyboard map the
    // test asks for the rest is held to these.
    std::vector<Keystroke> known;
};

const Layout Layouts[] = {
    {"us", "", false, 0, {{G, false, 'g'}, {R, true, 'R'}, {B, false, 'b'}}},
    // Caps Lock gives capitals, and Shift with it small letters again.
    {"us", "", true, 0, {{G, false, 'G'}, {B, true, 'b'}}},
    {"fr", "", false, 0, {{Q, false, 'a'}, {G, false, 'g'}}},
    {"de", "", false, 0, {{Y, false, 'z'}, {B, false, 'b'}}},
    {"us",
     "dvorak",
     false,
     0,
     {{U, false, 'g'}, {R, false, 'p'}, {N, false, 'b'}, {O, false, 'r'}}},
    // Cyrillic letters, none of which is a character the program is handed.
    {"us,ru", "", false, 1, {{G, false, std::nullopt}, {R, false, std::nullopt}}},
};

// The character the key types now, as GLUT hands it to the keyboard handler.
std::optional<unsigned char> typedBy(const live_program::LiveProgram& app, unsigned int keycode,
                                     bool shift) {
    return live_program::keyCharacter(xdriver::keysymTyped(app.input, keycode, shift), false);
}

std::string describe(std::optional<unsigned char> typed) {
    return typed ? std::string(1, static_cast<char>(*typed)) : std::string("nothing");
}

// Each of the model's keys where this layout puts it, alone and with Shift, and where a US
// keyboard puts it.
std::vector<Keystroke> colourKeystrokes(const live_program::LiveProgram& app) {
    std::vector<Keystroke> keys;
    for (const auto& [key, colour] : scene_model::ColourKeys) {
        if (const auto here = xdriver::keycodeTyping(app.input, key)) {
            keys.push_back({*here, false, typedBy(app, *here, false)});
            keys.push_back({*here, true, typedBy(app, *here, true)});
        }
        if (const auto us = usKeycode(key)) {
            keys.push_back({*us, false, typedBy(app, *us, false)});
        }
    }
    return keys;
}

TEST(KeyboardLayout, ColourChangesExactlyWhenTheKeyTypesAColourKey) {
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
        for (const Keystroke& key : layout.known) {
            EXPECT_EQ(describe(typedBy(app, key.keycode, key.shift)), describe(key.typed))
                << "what key code " << key.keycode << (key.shift ? " with Shift" : "")
                << " types, by the server's keyboard map";
        }
        std::vector<Keystroke> keys = layout.known;
        const std::vector<Keystroke> colourKeys = colourKeystrokes(app);
        keys.insert(keys.end(), colourKeys.begin(), colourKeys.end());
        for (const Keystroke& key : keys) {
            SCOPED_TRACE(testing::Message()
                         << "key code " << key.keycode << (key.shift ? " with Shift" : "")
                         << " typing " << describe(key.typed));
            app.typeKeycode(key.keycode, key.shift, key.typed);
            EXPECT_PICTURE_OF(app);
        }
    }
}

}  // namespace
