// Mode switches, confirmation modes and the time stamp selector, each as a table
// of cases driven through the menu items and the selector's buttons.
#include "Form1Fixture.h"

#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace tarnvell::test {
namespace {

// --- Mode switch ---------------------------------------------------------------

struct ModeCase {
    const char* item; // the menu item's object name
    int32_t mode;
    const char* button3;
    const char* label7;
    const char* caption;
    const char* groupBox4;
    // Covers the browse button Button2 and the display Memo9; true for copy and move, the modes
    // that need a target folder.
    bool destinationEnabled;
    bool namingEnabled;
    int helpContext;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModeCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.item; }

class ModeSwitchTest : public Form1Fixture, public ::testing::WithParamInterface<ModeCase> {
protected:
    // The name must be that of an existing action: findChild gives null for an unknown one, and
    // the tests trigger the result unchecked.
    QAction* item(const char* name) { return form->findChild<QAction*>(name); }
};

TEST_P(ModeSwitchTest, SetsCaptionsCheckmarksEnablingAndHelpContext)
{
    const ModeCase& c = GetParam();
    // Start from another mode so every value has to change.
    item(c.mode == core::ModeDelete ? "CopyC2" : "DeleteD1")->trigger();
    item(c.item)->trigger();

    ui::TForm1& f = *form;
    EXPECT_EQ(state().Mode, c.mode);
    EXPECT_EQ(f.Button3->text(), c.button3);
    EXPECT_EQ(f.Label7->text(), c.label7);
    EXPECT_EQ(f.windowTitle(), c.caption);
    // Exactly one of the four items may be checked, so the three others are tested for having lost
    // their checkmark too.
    for (QAction* modeItem : {f.CopyC1, f.CopyC2, f.MoveM1, f.DeleteD1})
        EXPECT_EQ(modeItem->isChecked(), modeItem == item(c.item))
            << modeItem->objectName().toStdString();
    EXPECT_EQ(f.GroupBox4->title(), c.groupBox4);
    EXPECT_EQ(f.Button2->isEnabled(), c.destinationEnabled);
    EXPECT_EQ(f.Memo9->isEnabled(), c.destinationEnabled);
    // The element type is spelled out because a braced list deduces one only when its elements all
    // have the same type.
    for (QWidget* naming : std::initializer_list<QWidget*>{f.RadioGroup1, f.GroupBox1, f.GroupBox2, f.GroupBox3})
        EXPECT_EQ(naming->isEnabled(), c.namingEnabled) << naming->objectName().toStdString();
    EXPECT_EQ(f.helpContext(), c.helpContext);
}

TEST_P(ModeSwitchTest, LeavesTimeStampSettingsListAndDestinationAlone)
{
    const ModeCase& c = GetParam();
    // Item 2 is the one that enables the given date and time, so a switch that reset the selector
    // would show in the mode, the index and both fields.
    form->RadioGroup1->button(2)->click();
    state().DestFolder = "/srv/out/";
    form->ListBox1->entries().add("a.jpg");
    state().FileCount = 1;

    item(c.item)->trigger();

    EXPECT_EQ(state().StampMode, core::StampGivenTime);
    EXPECT_EQ(form->RadioGroup1->itemIndex(), 2);
    EXPECT_TRUE(form->Memo10->isEnabled());
    EXPECT_TRUE(form->Memo11->isEnabled());
    EXPECT_EQ(state().DestFolder, "/srv/out/");
    EXPECT_EQ(form->ListBox1->entries().count(), 1);
}

// The help context is the mode number plus one, 2 to 5. Leading blanks and the full-width space
// inside a caption are part of the expected text, as the comparison is exact.
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeSwitchTest,
    ::testing::Values(
        ModeCase{"CopyC1", 1, "名変 実行", "名称変更", "Tarnvell.exe [Rename]", "", false, true, 2},
        ModeCase{"CopyC2", 2, "コピー 実行", " コピー", "Tarnvell.exe [Copy]", " コピー先ホルダー ",
                 true, true, 3},
        ModeCase{"MoveM1", 3, "移動 実行", " 移　動", "Tarnvell.exe [Move]", " 移動先ホルダー ",
                 true, true, 4},
        ModeCase{"DeleteD1", 4, "削除 実行", " 削　除", "Tarnvell.exe [Delete]", "", false, false,
                 5}));

// The execute button after a mode switch: disabled on the mode's test, otherwise
// left as it was (a switch never enables it).
struct Button3Case {
    const char* name;
    const char* item;
    int32_t fileCount;
    // Written straight into the state, whereas EnablingTest gives the destination through the
    // display.
    const char* destFolder;
    bool enabledBefore;
    bool enabledAfter;
};

class ModeSwitchButton3Test : public Form1Fixture,
                              public ::testing::WithParamInterface<Button3Case> {};

TEST_P(ModeSwitchButton3Test, AppliesOnlyTheDisablingTest)
{
    const Button3Case& c = GetParam();
    // Everything the disabling test looks at has to be in place before the trigger, since the
    // switch evaluates it once, at that moment.
    state().FileCount = c.fileCount;
    state().DestFolder = c.destFolder;
    form->Button3->setEnabled(c.enabledBefore);

    form->findChild<QAction*>(c.item)->trigger();

    EXPECT_EQ(form->Button3->isEnabled(), c.enabledAfter);
}

// Rename and delete look only at the file count, copy and move only at the destination. So CopyC2
// with 0 files but a folder keeps the button enabled, while DeleteD1 with 0 files disables it
// although a folder is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModeSwitchButton3Test,
    ::testing::Values(
        Button3Case{"RenameNoFilesDisables", "CopyC1", 0, "", true, false},
        Button3Case{"RenameWithFilesKeepsEnabled", "CopyC1", 2, "", true, true},
        Button3Case{"RenameWithFilesNeverEnables", "CopyC1", 2, "", false, false},
        Button3Case{"CopyWithoutDestinationDisables", "CopyC2", 2, "", true, false},
        Button3Case{"CopyWithDestinationKeeps", "CopyC2", 0, "/srv/out/", true, true},
        Button3Case{"MoveWithoutDestinationDisables", "MoveM1", 5, "", true, false},
        Button3Case{"MoveWithDestinationNeverEnables", "MoveM1", 5, "/srv/out/", false, false},
        Button3Case{"DeleteNoFilesDisables", "DeleteD1", 0, "/srv/out/", true, false},
        Button3Case{"DeleteWithFilesKeeps", "DeleteD1", 1, "", true, true}),
    [](const auto& row) { return std::string(row.param.name); });

// --- Confirmation mode -----------------------------------------------------------

struct ConfirmCase {
    const char* item;
    int32_t confirmMode;
    const char* label8;
};

void PrintTo(const ConfirmCase& c, std::ostream* out) { *out << c.item; }

class ConfirmModeTest : public Form1Fixture, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmModeTest, SetsModeCheckmarkAndLabelButNotTheHelpContext)
{
    const ConfirmCase& c = GetParam();
    // Gives the help context a known value that the confirmation items must leave alone.
    form->CopyC2->trigger(); // help context 3
    // Starts from a different item, so the tested one is a real change: E2 comes before N1, and N1
    // before T1 or E2.
    form->findChild<QAction*>(c.confirmMode == core::ConfirmNone ? "E2" : "N1")->trigger();

    QAction* chosen = form->findChild<QAction*>(c.item);
    chosen->trigger();

    EXPECT_EQ(state().ConfirmMode, c.confirmMode);
    for (QAction* item : {form->N1, form->T1, form->E2})
        EXPECT_EQ(item->isChecked(), item == chosen) << item->objectName().toStdString();
    EXPECT_EQ(form->Label8->text(), c.label8);
    EXPECT_EQ(form->helpContext(), 3);
}

TEST_P(ConfirmModeTest, ChoosingTheCheckedItemAgainKeepsItsCheckmark)
{
    const ConfirmCase& c = GetParam();
    QAction* chosen = form->findChild<QAction*>(c.item);
    chosen->trigger();
    // Triggering a checkable action normally toggles it, so a second trigger would clear the
    // checkmark if the items did not behave as an exclusive choice.
    chosen->trigger();
    EXPECT_TRUE(chosen->isChecked());
    EXPECT_EQ(state().ConfirmMode, c.confirmMode);
}

INSTANTIATE_TEST_SUITE_P(Modes, ConfirmModeTest,
                         ::testing::Values(ConfirmCase{"N1", 1, "確認なし"},
                                           ConfirmCase{"T1", 2, "一括確認"},
                                           ConfirmCase{"E2", 3, "個別確認"}));

// --- Time stamp selector -------------------------------------------------------------

struct StampCase {
    // Zero-based index of the button; the stamp mode is one higher, so item 2 gives mode 3.
    int item;
    int32_t stampMode;
    bool givenEnabled;
    // Whether the click writes the clock's date and time into Memo10 and Memo11. This is separate
    // from givenEnabled: item 1 refills the fields but keeps them disabled.
    bool refilled;
    const char* label10;
};

void PrintTo(const StampCase& c, std::ostream* out) { *out << "item " << c.item; }

class TimeStampTest : public Form1Fixture, public ::testing::WithParamInterface<StampCase> {};

TEST_P(TimeStampTest, SetsModeFieldsLabelAndHelpContext)
{
    const StampCase& c = GetParam();
    // Start from another item; the user has typed into the given date and time.
    form->RadioGroup1->button(c.item == 1 ? 2 : 1)->click();
    form->Memo10->setPlainText("typed date");
    form->Memo11->setPlainText("typed time");
    form->CopyC2->trigger(); // help context 3
    // The clock moves only after the starting click, so 2025/12/31 and 23:59:58 can come from no
    // click but the one under test.
    clock.set(localTime(2025, 12, 31, 23, 59, 58));

    form->RadioGroup1->button(c.item)->click();

    EXPECT_EQ(state().StampMode, c.stampMode);
    EXPECT_EQ(form->Memo10->isEnabled(), c.givenEnabled);
    EXPECT_EQ(form->Memo11->isEnabled(), c.givenEnabled);
    EXPECT_EQ(form->Memo10->toPlainText(), c.refilled ? "2025/12/31" : "typed date");
    EXPECT_EQ(form->Memo11->toPlainText(), c.refilled ? "23:59:58" : "typed time");
    EXPECT_EQ(form->Label10->text(), c.label10);
    // Each item sets 5, the value delete mode uses too; copy mode was chosen above so that the 3
    // has to change.
    EXPECT_EQ(form->helpContext(), 5);
}

TEST_P(TimeStampTest, ClickingTheSelectedItemChangesNothing)
{
    const StampCase& c = GetParam();
    // Moves away first, so the next click truly selects the item whichever one the form starts
    // with.
    form->RadioGroup1->button(c.item == 0 ? 1 : 0)->click();
    form->RadioGroup1->button(c.item)->click();
    form->Memo10->setPlainText("typed date");
    // The clicks above left the help context at 5; back at 3, it reveals a handler that runs
    // again. For item 0 this is the only sign, since that item never refills the date.
    form->CopyC2->trigger();

    form->RadioGroup1->button(c.item)->click();

    EXPECT_EQ(form->Memo10->toPlainText(), "typed date");
    EXPECT_EQ(form->helpContext(), 3);
}

// Item 0 leaves typed text alone and disables the fields, item 1 refills and disables them, item 2
// refills and enables them.
INSTANTIATE_TEST_SUITE_P(Items, TimeStampTest,
                         ::testing::Values(StampCase{0, 1, false, false, "変更なし"},
                                           StampCase{1, 2, false, true, "システム"},
                                           StampCase{2, 3, true, true, "指定日時"}));

} // namespace
} // namespace tarnvell::test
