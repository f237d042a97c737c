#include "window_manager_actions.h"

#include <stdexcept>
#include <string>

#include "live_program.h"
#include "window_manager.h"

namespace live_program {

bool WindowManagerActions::waitForFocus() {
    return xdriver::waitUntil([&] { return app_.client.focusedWindow() == app_.window; },
                              app_.timeout());
}

void WindowManagerActions::activate() {
    const DesktopTraits& traits = app_.desktop->traits();
    // A click gives the focus only while the window manager that would give it runs.
    const bool clickFocuses =
        traits.can(Ability::FocusOnClick) && xdriver::windowManagerRunning(app_.client);
    const bool clicks = clickFocuses || traits.activatesOnClickInside;
    // As a person clicks again when a click fell before a window manager that has just taken
    // the screen was ready for it, and at last picks the window from the taskbar.
    const auto focused = [&] { return app_.client.focusedWindow() == app_.window; };
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Where the platform's own activation decides (wine), the X focus does not tell
        // whether the window is active: it is clicked at least once.
        const bool mustClick = traits.activatesOnClickInside && attempt == 0;
        if (focused() && !mustClick) {
            return;
        }
        if (!clickFocuses) {
            app_.client.focus(app_.window);
        }
        if (clickFocuses && attempt == 2) {
            xdriver::requestActivate(app_.client, app_.window);
        } else if (clicks) {
            // In the corner, where no shape starts a drag, so the model is the same whether
            // the program sees the click or not. Unpaced where a window manager focuses, since
            // one that has just taken the screen may keep the release to itself; paced where
            // the platform activates, whose redraws tell that it has taken the click.
            const bool paced = app_.paced();
            app_.setPaced(paced && !clickFocuses);
            app_.moveTo(app_.geometry.width - 1, app_.geometry.height - 1);
            app_.click(Button1);
            app_.setPaced(paced);
            // The window manager holds a click it acts on until it has acted, and hands it on;
            // one that answers requests says when.
            if (clickFocuses && traits.noRoundTrip.empty() &&
                xdriver::windowManagerAnswersRequests(app_.client) &&
                !xdriver::waitForWindowManager(app_.client, app_.timeout())) {
                throw std::runtime_error(traits.name +
                                         " answered no request after the click that focuses");
            }
        }
        if (xdriver::waitUntil(focused, app_.timeout() / 3)) {
            return;
        }
    }
    throw std::runtime_error("the window did not take the focus on " + traits.name);
}

void WindowManagerActions::moveBy(int dx, int dy) {
    const xdriver::Geometry before = app_.geometry;
    const auto arrived = [&](milliseconds within) {
        return xdriver::waitUntil(
            [&] {
                const xdriver::Geometry now = app_.client.geometry(app_.window);
                return now.x == before.x + dx && now.y == before.y + dy;
            },
            within);
    };
    bool moved = false;
    if (app_.desktop->traits().titleBar) {
        // As a person drags again when the window manager missed the first grab.
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            app_.refreshGeometry();
            const Point grip{app_.geometry.width / 2, -app_.frame().top / 2};
            app_.moveTo(grip.x, grip.y);
            app_.press(Button1);
            // A window manager begins the move once it has read the press (weston's, an X
            // client of its own, some time after the server delivers it), which no event
            // tells: the pointer goes on a pixel at a time until the window follows it. From
            // then on the window keeps its offset to the pointer, so the rest of the way is
            // measured from where the window is.
            const xdriver::Geometry start = app_.client.geometry(app_.window);
            for (int nudge = 0; nudge < 10; ++nudge) {
                app_.moveTo(app_.pointerX() + 1, app_.pointerY());
                if (xdriver::waitUntil(
                        [&] { return app_.client.geometry(app_.window).x != start.x; },
                        milliseconds{100})) {
                    break;
                }
            }
            const xdriver::Geometry now = app_.client.geometry(app_.window);
            app_.glide(app_.pointerX() + before.x + dx - now.x,
                       app_.pointerY() + before.y + dy - now.y, 8);
            app_.release(Button1);
            moved = arrived(app_.timeout() / 3);
        }
    } else {
        xdriver::requestMoveBy(app_.client, app_.window, dx, dy);
        moved = arrived(app_.timeout());
    }
    app_.refreshGeometry();
    if (!moved) {
        throw std::runtime_error("the window was not moved by " + std::to_string(dx) + "," +
                                 std::to_string(dy) + ": it is at " +
                                 std::to_string(app_.geometry.x) + "," +
                                 std::to_string(app_.geometry.y) + ", from " +
                                 std::to_string(before.x) + "," + std::to_string(before.y));
    }
}

void WindowManagerActions::waitToSettle() {
    // A window manager that has just taken the screen has framed the window once it is no
    // longer the root's child; one that has gone leaves it there.
    const bool framed = app_.desktop->traits().framed && xdriver::windowManagerRunning(app_.client);
    xdriver::Geometry last{-1, -1, -1, -1};
    const bool settled = xdriver::waitUntil(
        [&] {
            const xdriver::Geometry now = app_.client.geometry(app_.window);
            const bool still = app_.client.isViewable(app_.window) && now.x == last.x &&
                               now.y == last.y && now.width == last.width &&
                               now.height == last.height &&
                               (app_.client.parent(app_.window) != app_.client.root()) == framed;
            last = now;
            return still;
        },
        app_.timeout(), xdriver::Pace{milliseconds{100}});
    if (!settled) {
        throw std::runtime_error(
            "the window did not settle: " +
            std::string(app_.client.isViewable(app_.window) ? "" : "not viewable, ") +
            (app_.client.parent(app_.window) == app_.client.root() ? "not framed" : "framed") +
            " where the window manager " + (framed ? "frames it" : "has gone") +
            ", or it kept moving");
    }
    app_.refreshGeometry();
}

bool WindowManagerActions::resize(int width, int height) {
    const bool granted =
        xdriver::resizeWindow(app_.client, app_.window, width, height, app_.timeout());
    app_.geometry = app_.client.geometry(app_.window);
    return granted;
}

void WindowManagerActions::close(CloseWay way) {
    app_.program.unwatch();
    switch (way) {
        case CloseWay::DeleteMessage:
            xdriver::sendDeleteWindow(app_.client, app_.window);
            break;
        case CloseWay::TaskbarRequest:
            xdriver::requestClose(app_.client, app_.window);
            break;
        case CloseWay::CloseButton: {
            const Point button = app_.desktop->traits().closeButton;
            app_.moveTo(app_.geometry.width + button.x, button.y);
            app_.click(Button1);
            break;
        }
    }
}

}  // namespace live_program
