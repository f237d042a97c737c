// The end-to-end fixture's skip and picture macros stand as one statement: an else after one
// belongs to the if the test wrote, not to one inside the macro.
#include "program_fixture.h"

namespace {

TEST(FixtureMacros, SkipsLeaveAnElseToTheTestsOwnIf) {
    const bool never = std::getenv("RECT_NEVER_SET_THIS") != nullptr;
    int elses = 0;
    // Without braces, as a test may write them: braces would hide what is tested.
    // NOLINTBEGIN(readability-braces-around-statements)
    if (never)
        SKIP_UNLESS_THE_PROGRAM_CAN_RUN();
    else
        ++elses;
    if (never)
        SKIP_UNLESS_THE_DESKTOP_CAN(live_program::Ability::Iconify);
    else
        ++elses;
    struct {
        static std::string waitForModelPicture() { return "differs"; }
    } differing;
    if (never)
        EXPECT_PICTURE_OF(differing);
    else
        ++elses;
    // NOLINTEND(readability-braces-around-statements)
    EXPECT_EQ(elses, 3);
}

}  // namespace
