// The main window right after start: every item of its start-up state at once.
#include "Form1Fixture.h"

#include "ui/MainWindowRules.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace tarnvell::test {
namespace {

using StartupTest = Form1Fixture;

// Compares the job state and the controls of a freshly started window with their expected values,
// without operating anything. Several settings are checked twice, in the state and in the control
// that shows them, so the two cannot drift apart unnoticed. No file is selected yet, and the sort
// group and the execute button are off.
TEST_F(StartupTest, EveryItemOfTheStartUpStateHolds)
{
    ui::TForm1& f = *form;
    const core::JobState& s = state();

    EXPECT_EQ(f.windowTitle(), "Tarnvell.exe [Rename]");
    EXPECT_EQ(f.objectName(), "Form1");
    EXPECT_EQ(s.Mode, 1);
    EXPECT_EQ(s.ConfirmMode, 2);
    EXPECT_EQ(s.StampMode, 1);
    EXPECT_EQ(s.SortMode, 0);
    EXPECT_EQ(s.Digits, 4);
    EXPECT_EQ(s.StartValue, 0);
    EXPECT_EQ(s.StepValue, 1);
    EXPECT_EQ(s.FileCount, 0);
    EXPECT_EQ(s.NamePart, "");
    EXPECT_EQ(s.NumberPart, "0000");
    EXPECT_EQ(s.ExtPart, "");
    EXPECT_EQ(s.DestFolder, "");
    // Empty name, number 0000 (start 0 in 4 digits), a dot and an empty extension: the dot stays
    // with nothing after it.
    EXPECT_EQ(s.TargetName, "0000.");

    for (ui::MemoField* empty : {f.Memo1, f.Memo3, f.Memo5, f.Memo6, f.Memo9})
        EXPECT_EQ(empty->toPlainText(), "") << empty->objectName().toStdString();
    EXPECT_EQ(f.Memo2->toPlainText(), "4");
    EXPECT_EQ(f.Memo4->toPlainText(), "0");
    EXPECT_EQ(f.Memo7->toPlainText(), "1");
    EXPECT_EQ(f.Memo8->toPlainText(), "0000.");
    // Exact texts like these need a fixed clock. The hour has no leading zero, while minutes and
    // seconds do.
    EXPECT_EQ(f.Memo10->toPlainText(), "2024/05/06");
    EXPECT_EQ(f.Memo11->toPlainText(), "7:08:09");
    EXPECT_FALSE(f.Memo10->isEnabled());
    EXPECT_FALSE(f.Memo11->isEnabled());

    EXPECT_EQ(f.UpDown1->position(), 4);
    EXPECT_EQ(f.ScrollBar1->position(), 0);
    EXPECT_EQ(f.ScrollBar2->position(), 1);

    EXPECT_TRUE(f.RadioButton1->isChecked());
    EXPECT_FALSE(f.RadioButton2->isChecked());
    EXPECT_EQ(f.RadioGroup1->itemIndex(), 0);
    EXPECT_EQ(f.RadioGroup2->itemIndex(), 0);
    EXPECT_FALSE(f.RadioGroup2->isEnabled());

    EXPECT_EQ(f.Button3->text(), "名変 実行");
    EXPECT_FALSE(f.Button3->isEnabled());
    EXPECT_FALSE(f.Button2->isEnabled());
    EXPECT_FALSE(f.Memo9->isEnabled());
    EXPECT_EQ(f.GroupBox4->title(), "");

    EXPECT_EQ(f.Label7->text(), "名称変更");
    EXPECT_EQ(f.Label8->text(), "一括確認");
    EXPECT_EQ(f.Label10->text(), "変更なし");

    for (QAction* item : {f.CopyC1, f.CopyC2, f.MoveM1, f.DeleteD1, f.N1, f.T1, f.E2}) {
        // CopyC1 and T1 alone start checked; the object name in the message tells which item broke
        // this.
        const bool checked = item == f.CopyC1 || item == f.T1;
        EXPECT_EQ(item->isChecked(), checked) << item->objectName().toStdString();
    }

    EXPECT_EQ(f.Edit1->text(), "Edit1");
    EXPECT_EQ(f.Edit2->text(), "Edit2");
    EXPECT_EQ(f.helpContext(), 1);

    EXPECT_EQ(f.ListBox1->entries().count(), 0);
    // This flag is why a first selection is listed by name before an order is picked.
    EXPECT_TRUE(f.ListBox1->entries().sorted());
    EXPECT_EQ(f.Panel1->palette().color(QPalette::Window), QColor(224, 224, 224));
    // Worked out from the screen, as a fixed position would fit one screen size only.
    EXPECT_EQ(f.pos(), ui::centredPosition(f.screen()->geometry().size(), {803, 589}));
    EXPECT_TRUE(boxes.shown().empty());
}

} // namespace
} // namespace tarnvell::test
