// The events that enable the execute button and the sort selector, as a table,
// and the destination channel Edit1.
#include "Form1Fixture.h"

#include "platform/MinimizeName.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"

#include <QAction>
#include <QPushButton>

namespace tarnvell::test {
namespace {

// Selects the one write the test makes: into the source folder field, the file count field or
// Edit1.
enum class Event { Memo5, Memo6, Edit1 };

struct EnablingCase {
    const char* name;
    const char* modeItem;
    // Goes into the state before the event, and for Memo6 is also the text written into the count
    // field, so the two agree.
    int32_t fileCount;
    const char* memo9; // first line of the destination display
    bool button3Before;
    bool radioGroup2Before;
    Event event;
    const char* edit1; // the folder written into Edit1
    bool button3After;
    bool radioGroup2After;
};

class EnablingTest : public Form1Fixture, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(EnablingTest, AppliesTheEventsOwnRule)
{
    const EnablingCase& c = GetParam();
    // The mode goes first because a switch can itself disable Button3, as MoveM1 does without a
    // destination; run later, it would spoil the starting values set below.
    form->findChild<QAction*>(c.modeItem)->trigger();
    state().FileCount = c.fileCount;
    form->setFirstLine(core::Field::DestFolder, c.memo9);
    // Set last of the preparations, so whatever the steps above did to the two controls is
    // overwritten.
    form->Button3->setEnabled(c.button3Before);
    form->RadioGroup2->setEnabled(c.radioGroup2Before);

    switch (c.event) {
    case Event::Memo5:
        form->setFirstLine(core::Field::SourceFolder, "/home/user/photos/");
        break;
    case Event::Memo6:
        form->setFirstLine(core::Field::FileCount, std::to_string(c.fileCount));
        break;
    case Event::Edit1:
        // Edit1 starts with its design text, so the empty string of Edit1EmptyFolderLeavesButton
        // is a change too and not a repeated write.
        form->Edit1->setTextBytes(c.edit1);
        break;
    }

    EXPECT_EQ(form->Button3->isEnabled(), c.button3After);
    EXPECT_EQ(form->RadioGroup2->isEnabled(), c.radioGroup2After);
}

// With Memo6, a count of 0 turns the sort selector off and a count above 0 turns it on. Button3 is
// enabled for 2 files in rename and delete mode, but copy and move also need a destination and
// without one leave it as it was, so the MoveM1 row stays true. Edit1 needs both files and a
// folder and leaves the selector alone.
INSTANTIATE_TEST_SUITE_P(
    Events, EnablingTest,
    ::testing::Values(
        EnablingCase{"Memo5EnablesWhateverTheState", "CopyC2", 0, "", false, false, Event::Memo5,
                     "", true, false},
        EnablingCase{"Memo6NoFilesDisablesSortOnly", "CopyC1", 0, "", true, true, Event::Memo6,
                     "", true, false},
        EnablingCase{"Memo6RenameEnables", "CopyC1", 2, "", false, false, Event::Memo6, "",
                     true, true},
        EnablingCase{"Memo6DeleteEnables", "DeleteD1", 2, "", false, false, Event::Memo6, "",
                     true, true},
        EnablingCase{"Memo6CopyWithDestinationEnables", "CopyC2", 2, "/srv/out/", false, false,
                     Event::Memo6, "", true, true},
        EnablingCase{"Memo6CopyWithoutDestinationLeavesButton", "CopyC2", 2, "", false, false,
                     Event::Memo6, "", false, true},
        EnablingCase{"Memo6MoveWithoutDestinationLeavesButton", "MoveM1", 3, "", true, false,
                     Event::Memo6, "", true, true},
        EnablingCase{"Edit1WithFilesEnables", "CopyC2", 2, "", false, false, Event::Edit1,
                     "/srv/out/", true, false},
        EnablingCase{"Edit1WithoutFilesLeavesButton", "CopyC2", 0, "", false, true, Event::Edit1,
                     "/srv/out/", false, true},
        EnablingCase{"Edit1EmptyFolderLeavesButton", "MoveM1", 2, "", false, false, Event::Edit1,
                     "", false, false}),
    [](const auto& row) { return std::string(row.param.name); });

class DestinationChannelTest : public Form1Fixture {};

TEST_F(DestinationChannelTest, TakesOverTheFolderAndShowsItShortened)
{
    form->CopyC2->trigger();
    const std::string folder =
        "/home/someone/a rather long folder name/another long folder/photos 2024/";
    form->Edit1->setTextBytes(folder);

    EXPECT_EQ(state().DestFolder, folder);
    const std::string shown = platform::MinimizeName(folder, form->windowFont(), 300);
    // Makes sure the path really is too wide for 300; otherwise showing it uncut would satisfy the
    // next check as well.
    EXPECT_NE(shown, folder);
    EXPECT_EQ(form->Memo9->firstLine(), shown);
}

TEST_F(DestinationChannelTest, WritingTheTextItAlreadyHoldsRunsNothing)
{
    form->CopyC2->trigger();
    form->Edit1->setTextBytes("/srv/out/");
    // The browse button empties the destination; confirming the same folder again
    // is no change of Edit1, so the destination stays empty.
    state().DestFolder.clear();
    form->clearField(core::Field::DestFolder);
    // With 2 files, a write that did run would enable Button3, so the last check would notice it.
    state().FileCount = 2;

    form->Edit1->setTextBytes("/srv/out/");

    EXPECT_EQ(state().DestFolder, "");
    EXPECT_EQ(form->Memo9->toPlainText(), "");
    EXPECT_FALSE(form->Button3->isEnabled());
}

TEST_F(DestinationChannelTest, DesignTextWrittenAgainRunsNothing)
{
    // Had this write counted as a change, the text itself would have become the destination.
    form->Edit1->setTextBytes("Edit1");
    EXPECT_EQ(state().DestFolder, "");
    EXPECT_EQ(form->Memo9->toPlainText(), "");
}

} // namespace
} // namespace tarnvell::test
