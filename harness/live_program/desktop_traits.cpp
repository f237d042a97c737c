#include "desktop_traits.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "harness_tables.h"

namespace live_program {

namespace {

const std::map<std::string, Ability> AbilityNames = {
    {"iconify", Ability::Iconify},
    {"focus-on-click", Ability::FocusOnClick},
    {"count-frames", Ability::CountFrames},
    {"fail-without-display", Ability::FailWithoutDisplay},
    {"change-window-manager", Ability::ChangeWindowManager},
    {"set-keyboard-layout", Ability::SetKeyboardLayout},
    {"expose-when-uncovered", Ability::ExposeWhenUncovered},
};

// The keys that say yes or no, and what each sets.
const std::map<std::string, bool DesktopTraits::*> YesOrNoKeys = {
    {"focuses-on-map", &DesktopTraits::focusesOnMap},
    {"title-bar", &DesktopTraits::titleBar},
    {"activates-on-click-inside", &DesktopTraits::activatesOnClickInside},
    {"wheel-notch-whole-on-press", &DesktopTraits::wheelNotchWholeOnPress},
    {"ungrabs-when-it-draws", &DesktopTraits::ungrabsWhenItDraws},
    {"draws-in-child-window", &DesktopTraits::drawsInChildWindow},
};

const std::map<std::string, CloseWay> CloseWayNames = {
    {"delete-message", CloseWay::DeleteMessage},
    {"taskbar-request", CloseWay::TaskbarRequest},
    {"close-button", CloseWay::CloseButton},
};

std::vector<std::string> splitWords(const std::string& value) {
    std::istringstream in(value);
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

// One entry as the harness uses it. The table's reader has refused any key the table does
// not declare; the keys only CMake and the package lists read are passed over.
DesktopTraits traitsOf(const TableEntry& entry) {
    DesktopTraits traits;
    traits.name = entry.name;
    for (const auto& field : entry.fields) {
        const std::string& key = field.first;
        const std::string& value = field.second;
        const auto fault = [&](const std::string& what) {
            std::string message = "desktops.ini, [" + entry.name + "] ";
            message.append(key).append(" = ").append(value).append(": ").append(what);
            return std::runtime_error(message);
        };
        const auto numbers = [&](std::size_t count) {
            std::vector<int> result;
            for (const std::string& word : splitWords(value)) {
                try {
                    result.push_back(std::stoi(word));
                } catch (const std::exception&) {
                    throw fault("not a number: " + word);
                }
            }
            if (result.size() != count) {
                throw fault(std::to_string(count) + " numbers");
            }
            return result;
        };
        if (const auto yesOrNo = YesOrNoKeys.find(key); yesOrNo != YesOrNoKeys.end()) {
            if (value != "yes" && value != "no") {
                throw fault("yes or no");
            }
            traits.*(yesOrNo->second) = value == "yes";
        } else if (key == "start") {
            traits.kind = value;
        } else if (key == "window-manager") {
            traits.windowManager = splitWords(value);
            for (std::string& word : traits.windowManager) {
                if (const auto at = word.find("@CONFIG@"); at != std::string::npos) {
                    word.replace(at, 8, RECT_DESKTOP_CONFIG_DIR);
                }
            }
        } else if (key == "replace-with") {
            traits.replaceWith = splitWords(value);
        } else if (key == "home-files") {
            const std::vector<std::string> words = splitWords(value);
            if (words.size() % 2 != 0) {
                throw fault("pairs of a file of desktops/ and its place in the home");
            }
            for (std::size_t i = 0; i < words.size(); i += 2) {
                traits.homeFiles.emplace_back(std::string(RECT_DESKTOP_CONFIG_DIR) + "/" + words[i],
                                              words[i + 1]);
            }
        } else if (key == "needs") {
            traits.needs = splitWords(value);
        } else if (key == "launcher") {
            traits.launcher = splitWords(value);
        } else if (key == "built-by") {
            traits.programBuiltBy = value;
        } else if (key == "start-timeout") {
            traits.startTimeout = milliseconds{numbers(1)[0]};
        } else if (key == "frame") {
            traits.framed = true;
            if (value != "ewmh") {
                const auto sides = numbers(4);
                traits.knownFrame = Extents{sides[0], sides[1], sides[2], sides[3]};
            }
        } else if (key == "moves-after-map") {
            traits.movesAfterMap = value;
        } else if (key == "no-round-trip") {
            traits.noRoundTrip = value;
        } else if (key == "platform-processes") {
            traits.platformProcesses = value;
        } else if (key == "platform-server") {
            traits.platformServer = splitWords(value);
            if (traits.platformServer.size() != 2) {
                throw fault("a command name and a variable");
            }
        } else if (key == "close-ways") {
            for (const std::string& word : splitWords(value)) {
                const auto way = CloseWayNames.find(word);
                if (way == CloseWayNames.end()) {
                    throw fault("no way to close called " + word);
                }
                traits.closeWays.push_back(way->second);
            }
        } else if (key == "close-button") {
            const auto at = numbers(2);
            traits.closeButton = {at[0], at[1]};
        } else if (key == "architectures") {
            traits.architectures = splitWords(value);
        } else if (key == "lacks.architecture") {
            traits.lacksArchitecture = value;
        } else if (key.rfind("lacks.", 0) == 0) {
            const auto ability = AbilityNames.find(key.substr(6));
            if (ability == AbilityNames.end()) {
                throw fault("no ability called " + key.substr(6));
            }
            traits.lacking[ability->second] = value;
        }
    }
    if (traits.closeWays.empty()) {
        throw std::runtime_error("desktops.ini, [" + entry.name + "]: no close-ways");
    }
    if (traits.kind == "window-manager" && traits.windowManager.empty()) {
        throw std::runtime_error("desktops.ini, [" + entry.name + "]: no window-manager");
    }
    if (traits.kind == "window-manager" && traits.replaceWith.empty() &&
        traits.can(Ability::ChangeWindowManager)) {
        throw std::runtime_error("desktops.ini, [" + entry.name +
                                 "]: no replace-with, and no lacks.change-window-manager");
    }
    if (!traits.architectures.empty() && traits.lacksArchitecture.empty()) {
        throw std::runtime_error("desktops.ini, [" + entry.name + "]: no lacks.architecture");
    }
    return traits;
}

const std::vector<DesktopTraits>& allTraits() {
    static const std::vector<DesktopTraits> table = [] {
        const std::vector<TableEntry>& entries = desktopTable();
        std::vector<DesktopTraits> traits(entries.size());
        std::transform(entries.begin(), entries.end(), traits.begin(), traitsOf);
        return traits;
    }();
    return table;
}

}  // namespace

const char* describe(CloseWay way) {
    switch (way) {
        case CloseWay::DeleteMessage:
            return "WM_DELETE_WINDOW";
        case CloseWay::TaskbarRequest:
            return "_NET_CLOSE_WINDOW";
        case CloseWay::CloseButton:
            return "the frame's close button";
    }
    return "?";
}

std::optional<std::string> DesktopTraits::lacks(Ability ability) const {
    const auto found = lacking.find(ability);
    if (found == lacking.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> DesktopTraits::unavailableHere() const {
    if (architectures.empty() || std::find(architectures.begin(), architectures.end(),
                                           RECT_ARCHITECTURE) != architectures.end()) {
        return std::nullopt;
    }
    return lacksArchitecture + " (this machine is " RECT_ARCHITECTURE ")";
}

const DesktopTraits& chosenDesktop() {
    const char* variable = std::getenv("RECT_DESKTOP");
    const std::string name = variable != nullptr && *variable != '\0' ? variable : "bare";
    const auto& table = allTraits();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [&](const DesktopTraits& entry) { return entry.name == name; });
    if (found == table.end()) {
        throw std::runtime_error("RECT_DESKTOP names no desktop of desktops.ini: " + name);
    }
    return *found;
}

}  // namespace live_program
