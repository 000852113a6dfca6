/*
 * Checks where the main window goes on screens of five sizes: the rows at the end feed
 * ui::centredPosition a screen size with the window's fixed outer size, and give the corner
 * expected back. Negative coordinates are right for a screen smaller than the window.
 */
#include "ui/MainWindowRules.h"

#include <gtest/gtest.h>

namespace tarnvell::test {
namespace {

struct CentringCase {
    int screenWidth;
    int screenHeight;
    int left;
    int top;
};

class CentringTest : public ::testing::TestWithParam<CentringCase> {};

TEST_P(CentringTest, CentresTheOuterWindowTruncatingTowardZero)
{
    const CentringCase& c = GetParam();
    EXPECT_EQ(ui::centredPosition({c.screenWidth, c.screenHeight}, ui::kForm1OuterSize),
              QPoint(c.left, c.top));
}

// The rows fit an outer size of 803 by 589. (800 - 803) / 2 gives -1, where rounding down would
// give -2, and (500 - 589) / 2 gives -44. On the screens 640 and 699 wide the top is 0 instead of
// the centred value; 700 is the first width here that centres the height too.
INSTANTIATE_TEST_SUITE_P(Screens, CentringTest,
                         ::testing::Values(CentringCase{800, 600, -1, 5},
                                           CentringCase{640, 480, -81, 0},
                                           CentringCase{700, 500, -51, -44},
                                           CentringCase{699, 900, -52, 0},
                                           CentringCase{1920, 1080, 558, 245}));

} // namespace
} // namespace tarnvell::test
