// What sets each desktop of desktops.ini apart, as the harness asks it: its entry's keys made
// typed (the table says what each means), and the desktop that RECT_DESKTOP chooses.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wait.h"
#include "window_manager.h"
#include "x_client.h"

namespace live_program {

using xdriver::DefaultTimeout;
using xdriver::Extents;
using xdriver::milliseconds;
using xdriver::Point;

// The ways a person closes the window ("close-ways").
enum class CloseWay {
    DeleteMessage,   // delete-message
    TaskbarRequest,  // taskbar-request
    CloseButton,     // close-button
};

const char* describe(CloseWay way);

// What a desktop may be unable to do ("lacks.ABILITY"), each with the reason its entry gives.
enum class Ability {
    Iconify,              // iconify and restore the window
    FocusOnClick,         // a press on a window without the focus gives it the focus
    CountFrames,          // each frame reaches the server as one image, one damage report
    FailWithoutDisplay,   // with no display at all, GLUT says so and the program fails
    ChangeWindowManager,  // replace, kill and restart the window manager
    SetKeyboardLayout,    // take the layout set where a person's keys are typed
    ExposeWhenUncovered,  // ask the program to draw again what another window uncovered
};

// An entry of desktops.ini, each field named after its key. The keys that only CMake and the
// package lists read are not here.
struct DesktopTraits {
    std::string name;                        // the entry's name, as RECT_DESKTOP names it
    std::string kind;                        // start
    std::vector<std::string> windowManager;  // window-manager, with @CONFIG@ replaced
    std::vector<std::string> replaceWith;    // replace-with
    // home-files: each file of the tests' configurations (desktops/) and where in the home
    std::vector<std::pair<std::string, std::string>> homeFiles;
    std::vector<std::string> needs;
    std::vector<std::string> launcher;
    std::string programBuiltBy = "cmake --build";  // built-by
    milliseconds startTimeout = DefaultTimeout;    // start-timeout
    bool framed = false;                           // frame, whatever its value
    std::optional<Extents> knownFrame;             // frame, where it gives four numbers
    std::string movesAfterMap;                     // moves-after-map: why
    std::string noRoundTrip;                       // no-round-trip: why
    bool focusesOnMap = false;                     // focuses-on-map
    bool titleBar = false;                         // title-bar
    bool activatesOnClickInside = false;           // activates-on-click-inside
    bool wheelNotchWholeOnPress = false;           // wheel-notch-whole-on-press
    bool ungrabsWhenItDraws = false;               // ungrabs-when-it-draws
    bool drawsInChildWindow = false;               // draws-in-child-window
    std::string platformProcesses;                 // platform-processes
    std::vector<std::string> platformServer;       // platform-server: its name and variable
    std::vector<CloseWay> closeWays;               // close-ways
    Point closeButton;                             // close-button
    std::map<Ability, std::string> lacking;        // lacks.ABILITY
    std::vector<std::string> architectures;
    std::string lacksArchitecture;  // lacks.architecture

    // Why the desktop cannot do `ability`; nothing when it can.
    std::optional<std::string> lacks(Ability ability) const;
    // Why it does not run on this machine's architecture; nothing where it does.
    std::optional<std::string> unavailableHere() const;
    bool can(Ability ability) const { return !lacks(ability); }
};

// The desktop that RECT_DESKTOP names (bare when unset).
const DesktopTraits& chosenDesktop();

}  // namespace live_program
