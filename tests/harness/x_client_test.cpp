// Events on the tests' connection to an X server: a wait takes the event it looks for and
// leaves every other for the wait that looks for it, and takes none from before the request
// it waits on.
#include <X11/Xatom.h>
#include <gtest/gtest.h>

#include "files.h"
#include "window_manager.h"
#include "x_client.h"
#include "xvfb_server.h"

namespace {

class XClientEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!xdriver::isInstalled("Xvfb")) {
            GTEST_SKIP() << "Xvfb is not installed (./test.sh installs it)";
        }
        server.emplace(xdriver::ScreenSizeInPixels{640, 480});
        client.emplace(server->displayName());
    }

    // A window of its own whose property changes this client hears of.
    Window listening() {
        const Window window = xdriver::createWindow(*client, {0, 0, 10, 10}, "Listening");
        XSelectInput(client->display(), window, PropertyChangeMask);
        return window;
    }

    void touch(Window window) {
        XChangeProperty(client->display(), window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>("x"), 1);
        XSync(client->display(), False);
    }

    static std::function<bool(const XEvent&)> propertyOf(Window window) {
        return [window](const XEvent& event) {
            return event.type == PropertyNotify && event.xproperty.window == window;
        };
    }

    std::optional<xdriver::XvfbServer> server;
    std::optional<xdriver::XClient> client;
};

TEST_F(XClientEvents, AWaitLeavesTheEventsItDoesNotWantForTheNext) {
    const Window first = listening();
    const Window second = listening();
    const unsigned long since = client->nextRequest();
    touch(first);
    touch(second);
    ASSERT_TRUE(client->waitForEvent(propertyOf(second), since, xdriver::milliseconds{5000}));
    EXPECT_TRUE(client->waitForEvent(propertyOf(first), since, xdriver::milliseconds{5000}))
        << "the wait for the second window's event swallowed the first's";
    EXPECT_FALSE(client->waitForEvent(propertyOf(first), since, xdriver::milliseconds{100}))
        << "an event was taken twice";
}

TEST_F(XClientEvents, AWaitTakesNoEventFromBeforeItsRequest) {
    const Window window = listening();
    touch(window);
    client->damageReports();  // reads what has come, as any earlier wait would
    const unsigned long since = client->nextRequest();
    EXPECT_FALSE(client->waitForEvent(propertyOf(window), since, xdriver::milliseconds{100}));
    touch(window);
    EXPECT_TRUE(client->waitForEvent(propertyOf(window), since, xdriver::milliseconds{5000}));
}

}  // namespace
