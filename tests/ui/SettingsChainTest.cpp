// The settings handlers reached through the real widgets: the up-down, the scroll
// bars and the memo fields, with the chains of handlers they set off.
#include "Form1Fixture.h"

#include "ui/controls/MemoField.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"

#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace tarnvell::test {
namespace {

using SettingsChainTest = Form1Fixture;

// Digits starts at 4, so one click up gives 5 and two clicks down from there give 3. With no name,
// no extension and a start value of 0, Memo8 shows just that many zeros and the dot.
TEST_F(SettingsChainTest, UpDownClickSetsDigitsMemo2AndTheShownName)
{
    QTest::mouseClick(form->UpDown1->upButton(), Qt::LeftButton);

    EXPECT_EQ(state().Digits, 5);
    EXPECT_EQ(form->Memo2->toPlainText(), "5");
    EXPECT_EQ(form->Memo8->toPlainText(), "00000.");

    QTest::mouseClick(form->UpDown1->downButton(), Qt::LeftButton);
    QTest::mouseClick(form->UpDown1->downButton(), Qt::LeftButton);
    EXPECT_EQ(state().Digits, 3);
    EXPECT_EQ(form->Memo8->toPlainText(), "000.");
}

TEST_F(SettingsChainTest, UpDownStopsAtItsEndsWithoutWrapping)
{
    // Four of the six clicks take the position from 4 to 8; the last two must leave it at 8
    // instead of starting again at the lower end.
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(form->UpDown1->upButton(), Qt::LeftButton);
    EXPECT_EQ(form->UpDown1->position(), 8);
    EXPECT_EQ(state().Digits, 8);
    EXPECT_EQ(form->Memo8->toPlainText(), "00000000.");
}

TEST_F(SettingsChainTest, ScrollBar1SetsStartValueThroughMemo4)
{
    // One single step and one page step together move the start value from 0 to 2, which Memo8
    // then pads to the four digits as 0002.
    form->ScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    form->ScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);

    EXPECT_EQ(state().StartValue, 2);
    EXPECT_EQ(form->Memo4->toPlainText(), "2");
    EXPECT_EQ(form->Memo8->toPlainText(), "0002.");
}

TEST_F(SettingsChainTest, ScrollBar2SetsStepThroughMemo7AndLeavesTheShownName)
{
    // A name is set first so that Memo8 holds something recognisable. It shows the name made with
    // the start value, into which the step does not enter, so a step of 2 must leave it as it was.
    form->setFirstLine(core::Field::NamePart, "IMG_");
    ASSERT_EQ(form->Memo8->toPlainText(), "IMG_0000.");

    form->ScrollBar2->triggerAction(QAbstractSlider::SliderSingleStepAdd);

    EXPECT_EQ(state().StepValue, 2);
    EXPECT_EQ(form->Memo7->toPlainText(), "2");
    EXPECT_EQ(form->Memo8->toPlainText(), "IMG_0000.");
}

TEST_F(SettingsChainTest, Memo2HoldingTwelveGivesEightDigitsAndKeepsItsText)
{
    // The limit of 8 applies to the setting only: the memo keeps the typed 12, while the shown
    // name has eight zeros.
    form->setFirstLine(core::Field::Digits, "12");

    EXPECT_EQ(state().Digits, 8);
    EXPECT_EQ(form->Memo2->toPlainText(), "12");
    EXPECT_EQ(form->Memo8->toPlainText(), "00000000.");
}

TEST_F(SettingsChainTest, TypedNameAndExtensionRebuildTheShownName)
{
    form->show();
    QTest::keyClicks(form->Memo1, "IMG_");
    QTest::keyClicks(form->Memo3, "jpg");

    EXPECT_EQ(state().NamePart, "IMG_");
    EXPECT_EQ(state().ExtPart, "jpg");
    EXPECT_EQ(form->Memo8->toPlainText(), "IMG_0000.jpg");
}

TEST_F(SettingsChainTest, EnterInMemo1AddsNoSecondLine)
{
    form->show();
    QTest::keyClicks(form->Memo1, "IMG_");
    // Letters typed after Return show whether a line break got in: the text must be IMG_XY on one
    // line, and the setting must take in the later letters too.
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    QTest::keyClicks(form->Memo1, "XY");

    EXPECT_EQ(form->Memo1->toPlainText(), "IMG_XY");
    EXPECT_EQ(state().NamePart, "IMG_XY");
    EXPECT_EQ(form->Memo8->toPlainText(), "IMG_XY0000.");
}

TEST_F(SettingsChainTest, ANameTypedPastTheFieldsWidthIsUsedWhole)
{
    form->show();
    const std::string typed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QTest::keyClicks(form->Memo1, QString::fromStdString(typed));

    EXPECT_EQ(state().NamePart, typed);
    EXPECT_EQ(form->Memo1->toPlainText().toStdString(), typed);
    EXPECT_EQ(form->Memo8->toPlainText().toStdString(), typed + "0000.");
}

TEST_F(SettingsChainTest, NameOrderButtonsReuseTheLastNumberPart)
{
    form->setFirstLine(core::Field::NamePart, "IMG_");
    form->setFirstLine(core::Field::Extension, "jpg");

    // The click goes to a point near the left edge because a radio button answers only on its
    // indicator and caption, and the centre of a wide button can lie beyond both.
    QTest::mouseClick(form->RadioButton2, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(form->Memo8->toPlainText(), "0000IMG_.jpg");
    QTest::mouseClick(form->RadioButton1, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(form->Memo8->toPlainText(), "IMG_0000.jpg");
}

} // namespace
} // namespace tarnvell::test
