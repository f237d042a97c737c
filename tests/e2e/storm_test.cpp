// An event storm on the real program: 20,000 random XTEST events, as fast as the server
// takes them, with keys, every button and the wheel pressed over the window, and motion over
// and beyond it. The program must stay up, say nothing, hold its memory, and end on the
// frame the model predicts. RECT_STORM_SEED picks another seed than the fixed one.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "proc_files.h"
#include "program_fixture.h"

namespace {

constexpr std::uint64_t FixedSeed = 20261215;
constexpr int StormEvents = 20000;

// The model's colour keys, twice each, among keys of other kinds.
std::vector<KeySym> stormKeys() {
    const std::vector<KeySym> colourKeys = colourKeysyms();
    std::vector<KeySym> keys = colourKeys;
    keys.insert(keys.end(), colourKeys.begin(), colourKeys.end());
    keys.insert(keys.end(),
                {XK_a, XK_x, XK_q, XK_1, XK_space, XK_Escape, XK_Return, XK_Left, XK_F1, XK_Tab});
    return keys;
}

using StormTest = ProgramTest;

TEST_F(StormTest, TwentyThousandRandomEventsLeaveItUpQuietAndWhereTheModelSays) {
    const char* seedText = std::getenv("RECT_STORM_SEED");
    const std::uint64_t seed =
        seedText != nullptr && *seedText != '\0' ? std::strtoull(seedText, nullptr, 10) : FixedSeed;
    SCOPED_TRACE(testing::Message() << "RECT_STORM_SEED=" << seed);
    std::mt19937_64 random(seed);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    const std::vector<KeySym> keys = stormKeys();
    const auto residentBefore = xdriver::processStatusKiB(app->program.pid(), "VmRSS");
    ASSERT_TRUE(residentBefore);

    // The screen's edges, in window coordinates, which the pointer does not pass.
    const xdriver::Geometry screen = app->screen();
    const int right = screen.x + screen.width - 1;
    const int bottom = screen.y + screen.height - 1;
    app->setPaced(false);
    const auto start = std::chrono::steady_clock::now();
    int sent = 0;
    int drags = 0;
    bool wasDragging = false;
    int diamondAfter = 0;
    while (sent < StormEvents) {
        const int choice = pick(0, 99);
        if (choice < 20) {
            const KeySym key =
                keys[static_cast<std::size_t>(pick(0, static_cast<int>(keys.size()) - 1))];
            const bool shift = key >= XK_a && key <= XK_z && pick(0, 3) == 0;
            app->typeKey(key, shift);
            sent += shift ? 4 : 2;
        } else if (choice < 40) {
            // The button that tilts rarely, so that much of the storm happens before the shape
            // turns into the diamond and can no longer be moved.
            const int which = pick(0, 999);
            const unsigned button = which < 450   ? Drags
                                    : which < 600 ? DoesNothing
                                    : which < 602 ? Tilts
                                    : which < 800 ? 4
                                                  : 5;
            if (button >= 4) {
                app->click(button);  // a wheel step is a press and a release
                sent += 2;
            } else {
                app->isHeld(button) ? app->release(button) : app->press(button);
                sent += 1;
            }
        } else {
            // Mostly around the shape and the window, sometimes anywhere on the screen.
            const int where = pick(0, 9);
            const int side = StartSquare.size;
            const int x = where < 5   ? app->model.left + pick(-10, side + 10)
                          : where < 8 ? pick(-20, app->geometry.width + 20)
                                      : pick(screen.x, right);
            const int y = where < 5   ? app->model.top + pick(-10, side + 10)
                          : where < 8 ? pick(-20, app->geometry.height + 20)
                                      : pick(screen.y, bottom);
            app->moveTo(std::clamp(x, screen.x, right), std::clamp(y, screen.y, bottom));
            sent += 1;
        }
        if (app->model.diamond && diamondAfter == 0) {
            diamondAfter = sent;
        }
        drags += app->model.dragging && !wasDragging ? 1 : 0;
        wasDragging = app->model.dragging;
    }
    for (unsigned button = 1; button <= 3; ++button) {
        if (app->isHeld(button)) {
            app->release(button);
        }
    }
    const auto sentIn = std::chrono::steady_clock::now() - start;
    app->setPaced(true);

    EXPECT_MODEL_PICTURE();
    const auto settledIn = std::chrono::steady_clock::now() - start;
    const auto residentAfter = xdriver::processStatusKiB(app->program.pid(), "VmRSS");
    ASSERT_TRUE(residentAfter) << "the program is gone";
    std::cout << "storm: " << sent << " events sent in "
              << std::chrono::duration<double>(sentIn).count() << " s, final frame after "
              << std::chrono::duration<double>(settledIn).count() << " s; resident "
              << *residentBefore << " kB before, " << *residentAfter << " kB after; shape at ("
              << app->model.left << "," << app->model.top << ") after " << drags << " drags"
              << (app->model.diamond ? ", a diamond since event " + std::to_string(diamondAfter)
                                     : std::string(", still a square"))
              << "\n";
    EXPECT_LE(*residentAfter - *residentBefore, 1024) << "kB grown";
}

}  // namespace
