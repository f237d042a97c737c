// What the tests ask of the X server of the input through setxkbmap: a keyboard layout, and
// the grabs written to its log.
#include <X11/keysym.h>
#include <sys/wait.h>

#include <iostream>
#include <stdexcept>

#include "desktop.h"
#include "process.h"
#include "xtest_input.h"

namespace live_program {

void Desktop::setKeyboardLayout(const std::string& layout, const std::string& variant) {
    if (const auto why = traits_.lacks(Ability::SetKeyboardLayout)) {
        throw std::logic_error(traits_.name + " cannot set a keyboard layout: " + *why);
    }
    std::vector<std::string> args{"-layout", layout};
    if (!variant.empty()) {
        args.insert(args.end(), {"-variant", variant});
    }
    xdriver::ProgramProcess setxkbmap({"setxkbmap", args, inputDisplay_, {}});
    const auto status = setxkbmap.waitForExit();
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        throw std::runtime_error("setxkbmap " + layout + " failed (is x11-xkb-utils installed?): " +
                                 setxkbmap.standardError());
    }
}

void Desktop::logGrabs(xdriver::XClient& input) {
    xdriver::ProgramProcess setxkbmap({"setxkbmap", {"-option", "grab:debug"}, inputDisplay_, {}});
    // Only the log's account of the grabs hangs on it: said there, where it fails.
    if (const auto status = setxkbmap.waitForExit();
        !status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        std::cerr << "setxkbmap -option grab:debug failed, so the X server's log does not name "
                     "who holds the pointer: "
                  << setxkbmap.standardError() << "\n";
    }
    for (const KeySym key : std::initializer_list<KeySym>{XK_Control_L, XK_Alt_L, XK_F11}) {
        xdriver::fakeKey(input, key, true);
    }
    for (const KeySym key : std::initializer_list<KeySym>{XK_F11, XK_Alt_L, XK_Control_L}) {
        xdriver::fakeKey(input, key, false);
    }
}

}  // namespace live_program
