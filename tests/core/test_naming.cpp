/*
 * Checks how a target name is built from a name part, a number and an extension, and how changes
 * to the input fields reach that name. The parameterized test sets the state directly and calls
 * MakeTargetName; the NamingHandlers tests start from the startup defaults and go through the fake
 * view and the handlers on view.naming. Checks read JobState, the view's fields or both, because a
 * handler may change one and leave the other.
 */
#include "core/JobState.h"
#include "core/Naming.h"
#include "platform/Error.h"
#include "doubles/FakeMainView.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::test::FakeMainView;

// One call and its expected result: the first five members are input, the last two what must come
// out. Digits go straight into the state, past the field's clamping, so the cases keep to 1 to 8.
struct NameCase {
    const char* namePart;
    const char* extPart;
    int32_t digits;
    int32_t number;
    bool nameFirst;
    const char* numberPart;
    const char* targetName;
};

class MakeTargetName : public ::testing::TestWithParam<NameCase> {};

TEST_P(MakeTargetName, BuildsNumberAndName)
{
    const NameCase& c = GetParam();
    JobState state;
    FakeMainView view(state);
    state.NamePart = c.namePart;
    state.ExtPart = c.extPart;
    state.Digits = c.digits;
    view.nameFirst = c.nameFirst;

    view.naming.MakeTargetName(c.number);

    EXPECT_EQ(state.NumberPart, c.numberPart);
    EXPECT_EQ(state.TargetName, c.targetName);
    EXPECT_EQ(view.firstLine(Field::TargetName), c.targetName);
}

// A short number is filled with zeros on the left and a long one loses its front digits: 12345
// with 4 digits gives 2345. The dot stays when the extension is empty. INT32_MIN is -2147483648,
// whose last 8 characters no longer include the minus.
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeTargetName,
    ::testing::Values(NameCase{"", "jpg", 4, 7, true, "0007", "0007.jpg"},
                      NameCase{"", "jpg", 4, 12345, true, "2345", "2345.jpg"},
                      NameCase{"", "jpg", 8, 1000, true, "00001000", "00001000.jpg"},
                      NameCase{"", "", 1, 9, true, "9", "9."},
                      NameCase{"", "", 1, 10, true, "0", "0."},
                      NameCase{"", "", 1, 11, true, "1", "1."},
                      NameCase{"a", "b", 2, 0, true, "00", "a00.b"},
                      NameCase{"a", "b", 3, 100, true, "100", "a100.b"},
                      NameCase{"a", "b", 5, 100, true, "00100", "a00100.b"},
                      NameCase{"a", "b", 6, 100, true, "000100", "a000100.b"},
                      NameCase{"a", "b", 7, 100, true, "0000100", "a0000100.b"},
                      NameCase{"IMG_", "jpg", 3, 5, true, "005", "IMG_005.jpg"},
                      NameCase{"IMG_", "jpg", 3, 5, false, "005", "005IMG_.jpg"},
                      NameCase{"IMG_", "", 3, 5, true, "005", "IMG_005."},
                      NameCase{"", "jpg", 3, 5, true, "005", "005.jpg"},
                      NameCase{"写真", "jpg", 2, 3, true, "03", "写真03.jpg"},
                      // A negative number keeps its minus inside the digits.
                      NameCase{"", "x", 4, -5, true, "00-5", "00-5.x"},
                      NameCase{"", "x", 8, INT32_MIN, true, "47483648", "47483648.x"}));

class NamingHandlers : public ::testing::Test {
protected:
    // state is declared before view because view is built from it; the defaults need both.
    NamingHandlers() : view(state) { tarnvell::test::applyStartupDefaults(state, view); }
    JobState state;
    FakeMainView view;
};

TEST_F(NamingHandlers, StartupLeavesTheEmptyName)
{
    EXPECT_EQ(state.TargetName, "0000.");
    EXPECT_EQ(view.firstLine(Field::TargetName), "0000.");
    EXPECT_EQ(view.firstLine(Field::StartValue), "0");
    EXPECT_EQ(view.firstLine(Field::Step), "1");
    EXPECT_EQ(state.StepValue, 1);
}

// Digits are held to 1 to 8: 12 becomes 8 and 0 becomes 1. A cleared field reads as 0, so it gives
// 1 too.
TEST_F(NamingHandlers, DigitsAreClampedWhileTheFieldKeepsItsText)
{
    view.setFirstLine(Field::Digits, "12");
    EXPECT_EQ(state.Digits, 8);
    EXPECT_EQ(view.firstLine(Field::Digits), "12");
    EXPECT_EQ(state.TargetName, "00000000.");
    view.setFirstLine(Field::Digits, "0");
    EXPECT_EQ(state.Digits, 1);
    view.setFirstLine(Field::Digits, "");
    EXPECT_EQ(state.Digits, 1);
    EXPECT_EQ(state.TargetName, "0.");
}

// The text is read with a 0 put before it, as the '0abc' message in the last test shows, so this
// is hexadecimal 0x80000000. As a signed 32-bit number that is -2147483648, and 0 replaces it.
TEST_F(NamingHandlers, NegativeStartIsCorrectedToZeroInTheField)
{
    view.setFirstLine(Field::StartValue, "x80000000");
    EXPECT_EQ(state.StartValue, 0);
    EXPECT_EQ(view.firstLine(Field::StartValue), "0");
    EXPECT_EQ(state.TargetName, "0000.");
}

// A step of 0 is kept, not raised to 1.
TEST_F(NamingHandlers, EmptyFieldsReadAsZero)
{
    view.setFirstLine(Field::StartValue, "");
    EXPECT_EQ(state.StartValue, 0);
    view.setFirstLine(Field::Step, "");
    EXPECT_EQ(state.StepValue, 0);
}

TEST_F(NamingHandlers, OnlyTheFirstLineCounts)
{
    view.type(Field::NamePart, "IMG_");
    view.type(Field::Extension, "jpg");
    EXPECT_EQ(state.TargetName, "IMG_0000.jpg");
    view.type(Field::NamePart, "IMG_\nother");
    view.type(Field::Extension, "jpg\npng");
    EXPECT_EQ(state.NamePart, "IMG_");
    EXPECT_EQ(state.ExtPart, "jpg");
    EXPECT_EQ(state.TargetName, "IMG_0000.jpg");
}

TEST_F(NamingHandlers, StepLeavesTheShownNameAlone)
{
    view.naming.startValueScrolled(7);
    EXPECT_EQ(state.TargetName, "0007.");
    view.naming.stepScrolled(50);
    EXPECT_EQ(state.StepValue, 50);
    EXPECT_EQ(view.firstLine(Field::Step), "50");
    EXPECT_EQ(state.TargetName, "0007.");
}

TEST_F(NamingHandlers, UpDownRebuildsThroughTheDigitsField)
{
    view.naming.digitsStepped(6);
    EXPECT_EQ(view.firstLine(Field::Digits), "6");
    EXPECT_EQ(state.Digits, 6);
    EXPECT_EQ(state.TargetName, "000000.");
}

TEST_F(NamingHandlers, OrderButtonsReuseTheLastNumber)
{
    view.type(Field::NamePart, "IMG_");
    view.type(Field::Extension, "jpg");
    view.naming.MakeTargetName(2); // as a run's last entry leaves it
    view.nameFirst = false;
    // StartValue is still 0 here, so a rebuild from it would give 0000IMG_.jpg; 0002 proves the
    // last number was kept.
    view.naming.numberFirstChosen(true);
    EXPECT_EQ(state.TargetName, "0002IMG_.jpg");
    EXPECT_EQ(view.firstLine(Field::TargetName), "0002IMG_.jpg");
    view.naming.nameFirstChosen(false); // the button losing its check does nothing
    EXPECT_EQ(state.TargetName, "0002IMG_.jpg");
}

TEST_F(NamingHandlers, UnreadableNumberKeepsTheFieldAndTheName)
{
    // Set in the map directly, so that the handler runs at fieldChanged below, inside the try.
    view.text[Field::StartValue] = "abc";
    try {
        view.fieldChanged(Field::StartValue);
        FAIL();
    } catch (const tarnvell::platform::ConvertError& error) {
        EXPECT_EQ(error.message(), "'0abc' は整数ではありません");
    }
    EXPECT_EQ(state.StartValue, 0);
    EXPECT_EQ(state.TargetName, "0000.");
}

} // namespace
