/*
 * Checks the form TForm3 by building it at a chosen pixels-per-inch and recording the command
 * strings it hands to its callback. The layout tests leave it hidden and read geometry, texts,
 * fonts and colours from its controls. The command tests show it, click a button or close it, then
 * compare the recorded list and the visibility. Rectangles expected at 120 pixels per inch are the
 * base from which the smaller ones at 96 follow.
 */
#include "ui/Dispmsg.h"
#include "ui/controls/MemoField.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using tarnvell::ui::MemoField;
using tarnvell::ui::TForm3;

namespace {

// Form3 with its command channel recorded instead of the main window's Edit2.
struct Form3AtDensity {
    // The callback captures this, so whatever the form sends lands in the commands of this same
    // object.
    explicit Form3AtDensity(int pixelsPerInch)
        : form([this](const std::string& command) { commands.push_back(command); }, nullptr,
               pixelsPerInch)
    {
    }
    // Declared before the form, so it is constructed earlier and destroyed later; the callback
    // then has a live vector during the form's whole life.
    std::vector<std::string> commands;
    TForm3 form;
};

} // namespace

TEST(Form3, CreatedHiddenWithItsCaptionTextsAndDesignLayout)
{
    Form3AtDensity f(120);
    TForm3& form = f.form;
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.objectName(), "Form3");
    EXPECT_EQ(form.windowTitle(), "ファイル情報");
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0, 128, 128));
    // Fitted to Panel1 and Label8; the photo's two rows add 96 below the picture size.
    EXPECT_EQ(form.size(), QSize(328, 311 + 96));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);

    // Pairs a control with the rectangle it must have at 120 pixels per inch.
    struct Placed {
        QWidget* control;
        QRect design;
    };
    const Placed placed[] = {
        {form.Label1, {0, 15, 79, 17}},     {form.Memo1, {100, 10, 211, 27}},
        {form.Label4, {0, 55, 79, 17}},     {form.Memo2, {100, 50, 211, 27}},
        {form.Label2, {2, 98, 91, 17}},     {form.Memo3, {100, 90, 213, 27}},
        {form.Label3, {10, 138, 73, 17}},   {form.Memo4, {100, 130, 213, 27}},
        {form.Label5, {8, 168, 73, 17}},    {form.Label6, {96, 168, 31, 17}},
        {form.Memo5, {136, 168, 177, 25}},  {form.Label7, {96, 200, 29, 17}},
        {form.Memo6, {136, 200, 177, 25}},  {form.Button1, {20, 352, 91, 41}},
        {form.Button2, {120, 352, 91, 41}}, {form.Button3, {220, 352, 101, 41}},
        {form.Panel1, {320, 0, 8, 225}},    {form.Label8, {288, 392, 30, 15}},
        {form.Memo7, {100, 234, 213, 27}},  {form.Memo8, {8, 292, 305, 27}}};
    for (const auto& [control, design] : placed)
        EXPECT_EQ(control->geometry(), design) << control->objectName().toStdString();

    EXPECT_EQ(form.Label1->text(), "ファイル名");
    EXPECT_EQ(form.Label4->text(), "ファイル長");
    EXPECT_EQ(form.Label2->text(), "更新年月日");
    EXPECT_EQ(form.Label3->text(), "更新時刻");
    EXPECT_EQ(form.Label5->text(), "画像寸法");
    EXPECT_EQ(form.Label6->text(), "W =");
    EXPECT_EQ(form.Label7->text(), "H =");
    EXPECT_EQ(form.Label8->text(), "　　　");
    EXPECT_EQ(form.Label9->text(), "撮影日時");
    EXPECT_EQ(form.Label10->text(), "メーカー・機種");
    EXPECT_EQ(form.Button1->text(), "除　外");
    EXPECT_EQ(form.Button2->text(), "最後尾へ");
    EXPECT_EQ(form.Button3->text(), "キャンセル");
    EXPECT_EQ(form.Button1->toolTip(), "処理対象から除外");
    EXPECT_EQ(form.Button2->toolTip(), "最後尾へ移動");
    EXPECT_EQ(form.Button3->toolTip(), "確認・キャンセル");
    EXPECT_EQ(form.Label1->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_EQ(form.Label1->font().pixelSize(), 17);
    EXPECT_EQ(form.Memo1->font().pixelSize(), 18);
    EXPECT_EQ(form.Memo5->font().pixelSize(), 17);
    EXPECT_EQ(form.font().pixelSize(), 15);
    EXPECT_EQ(form.Memo5->firstLine(), "Memo5");
    EXPECT_EQ(form.Memo6->firstLine(), "Memo6");
    // Name, size, date and time are not tab stops; the pixel sizes are.
    EXPECT_EQ(form.Memo1->focusPolicy(), Qt::ClickFocus);
    // A focus policy is a set of bits, so the mask asks only whether Tab is among them; the exact
    // comparison for Memo1 rules Tab out.
    EXPECT_EQ(form.Memo5->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // Name, size, date and time are one-line fields; the pixel sizes keep the
    // memo defaults.
    for (const tarnvell::ui::MemoField* oneLine : {form.Memo1, form.Memo2, form.Memo3, form.Memo4}) {
        EXPECT_FALSE(oneLine->wordWrap());
        EXPECT_FALSE(oneLine->wantReturns());
    }
    for (const tarnvell::ui::MemoField* memoDefaults : {form.Memo5, form.Memo6}) {
        EXPECT_TRUE(memoDefaults->wordWrap());
        EXPECT_TRUE(memoDefaults->wantReturns());
    }
}

// Going from 120 to 96 multiplies by 0.8 and rounds to the nearest pixel: Memo1's 100, 10, 211, 27
// becomes 80, 8, 168.8 and 21.6, thus 169 and 22. Its font goes from 18 to 14.4, thus 14.
TEST(Form3, ScaledToTheScreenDensityWhenCreated)
{
    Form3AtDensity f(96);
    EXPECT_EQ(f.form.Memo1->geometry(), QRect(80, 8, 169, 22));
    EXPECT_EQ(f.form.Button3->geometry(), QRect(176, 282, 81, 33));
    // The height is summed before scaling, so it is rounded once and not per part.
    EXPECT_EQ(f.form.size(), QSize(f.form.scaled(328), f.form.scaled(311 + 96)));
    EXPECT_EQ(f.form.Memo1->font().pixelSize(), 14);
}

// The number is an index into the button array of the test body, so it must stay within 0 to 2.
struct CommandCase {
    int button;
    std::string command;
};

class Form3Command : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Form3Command, ButtonWritesEdit2AndClosesTheWindow)
{
    Form3AtDensity f(120);
    f.form.show();
    QPushButton* const buttons[] = {f.form.Button1, f.form.Button2, f.form.Button3};
    QTest::mouseClick(buttons[GetParam().button], Qt::LeftButton);
    // Compares the whole list, so a second command from one click would fail as well as a wrong
    // one.
    EXPECT_EQ(f.commands, std::vector<std::string>{GetParam().command});
    EXPECT_FALSE(f.form.isVisible());
}

// The last case expects one command that is an empty string, which differs from sending no
// command.
INSTANTIATE_TEST_SUITE_P(Buttons, Form3Command,
                         ::testing::Values(CommandCase{0, "1"}, CommandCase{1, "2"},
                                           CommandCase{2, ""}));

// Closing by the window frame must leave the list empty, while the cancel button records one empty
// string.
TEST(Form3, CloseBoxGivesNoCommand)
{
    Form3AtDensity f(120);
    f.form.show();
    f.form.close();
    EXPECT_TRUE(f.commands.empty());
    EXPECT_FALSE(f.form.isVisible());
}
