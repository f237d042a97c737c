// Every event that reaches one of the program's handlers gets exactly one redraw, whether it
// changed anything or not; events that reach none (arrow keys, motion with no button held)
// get none.
#include <X11/keysym.h>

#include "program_fixture.h"

namespace {

using RedrawTest = ProgramTest;

TEST_F(RedrawTest, EachHandledEventRedrawsOnceEvenWhenNothingChanges) {
    SKIP_UNLESS_THE_DESKTOP_CAN(live_program::Ability::CountFrames);
    const int start = app->damageReports();
    int handled = 0;
    const auto expectOneMore = [&](const char* what) {
        ++handled;
        EXPECT_EQ(app->damageReports(), start + handled) << what;
    };

    app->typeKey(XK_q);
    expectOneMore("unknown key");
    const Corner outside = StartSquare.at(3, 3);
    app->moveTo(outside.x, outside.y);  // no button held: reaches no handler
    app->press(Drags);
    expectOneMore("a press of the dragging button outside the shape");
    app->moveTo(outside.x + 10, outside.y + 5);
    expectOneMore("motion without a drag");
    app->release(Drags);
    expectOneMore("its release");
    app->typeKey(XK_Left);  // no special-key handler
    app->click(DoesNothing);
    handled += 2;

    // A visible change last: once it shows, every earlier redraw has been counted.
    app->typeKey(XK_g);
    ++handled;
    EXPECT_MODEL_PICTURE();
    EXPECT_EQ(app->damageReports(), start + handled);
}

}  // namespace
