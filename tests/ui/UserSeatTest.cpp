// The whole program from a user's seat, once for each mode: files chosen in the
// open dialog, sorted, one dragged down, one excluded from the information
// window, the name, digits, start and step set with the controls, the run
// started with the execute button; then every file on disk and every window.
#include "Form1Fixture.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace tarnvell;
using Names = std::vector<std::string>;

namespace {

// Plays one long scenario on the main form with simulated mouse and key input, once per SeatCase,
// then checks the disk and the windows. The mode number picks the menu action, whether a
// destination folder is set, and which files must exist afterwards. The fixture connects the form
// to a scripted open dialog and to the information window, whose commands return to the form
// through Edit2. The order of the steps matters: the drag, the exclusion and the expected target
// numbers all work on the list left by the step before.
struct SeatCase {
    const char* name;
    int32_t mode;
};

class UserSeat : public test::Form1Fixture, public ::testing::WithParamInterface<SeatCase> {
protected:
    // The form comes from the base class, so it exists before form3 and its callback are built,
    // and the dialog is complete when the body hands it over.
    UserSeat()
        : form3([this](const std::string& command) { form->Edit2->setTextBytes(command); })
    {
        form->setForm3(&form3);
        form->setOpenDialog(dialog);
        form->show();
    }

    QPoint centreOf(int row) const
    {
        return form->ListBox1->entryRect(row).center();
    }

    // Sends a press and a release with no move in between, in viewport coordinates. With from
    // equal to to it is a plain click, which opens the information window for that row.
    void drag(int from, int to)
    {
        QTest::mousePress(form->ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(from));
        QTest::mouseRelease(form->ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(to));
    }

    test::TempFolder source;
    test::TempFolder destination;
    platform::ScriptedOpenFileDialog dialog;
    ui::TForm3 form3;
};

TEST_P(UserSeat, SelectSortDragExcludeNameAndRun)
{
    const int32_t mode = GetParam().mode;
    // Sizes decide the size order (counted in four-byte units): c, b, d, e, a.
    const std::vector<std::pair<std::string, size_t>> files = {
        {"b.txt", 5}, {"a.txt", 17}, {"d.txt", 9}, {"c.txt", 1}, {"e.txt", 13}};
    std::vector<std::string> paths;
    // A file holds its own first letter repeated, so its contents tell after the run where it
    // went: c.txt is one 'c', a.txt seventeen 'a's.
    for (const auto& [name, size] : files)
        paths.push_back(source.write(name, std::string(size, name[0])));

    QAction* modeItem[] = {form->CopyC1, form->CopyC2, form->MoveM1, form->DeleteD1};
    modeItem[mode - 1]->trigger();
    form->N1->trigger(); // no confirmation
    if (mode == 2 || mode == 3)
        form->setEdit1Text(destination.folder()); // as the folder window's OK hands it over

    // Queued before the click, because the dialog answers from this selection while the click is
    // being handled.
    dialog.queueSelection(paths);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(state().FileCount, 5);
    EXPECT_EQ(form->ListBox1->entries().items(), (Names{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}));
    EXPECT_TRUE(form->Button3->isEnabled());

    QTest::mouseClick(form->RadioGroup2->button(3), Qt::LeftButton); // size ascending
    EXPECT_EQ(form->ListBox1->entries().items(), (Names{"c.txt", "b.txt", "d.txt", "e.txt", "a.txt"}));

    // Row 0 ends at index 2 of the new order and the rows it passed move up: c b d e a becomes b d
    // c e a.
    drag(0, 2);
    EXPECT_EQ(form->ListBox1->entries().items(), (Names{"b.txt", "d.txt", "c.txt", "e.txt", "a.txt"}));

    drag(3, 3);
    ASSERT_TRUE(form3.isVisible());
    EXPECT_EQ(form3.Memo1->firstLine(), "e.txt");
    QTest::mouseClick(form3.Button1, Qt::LeftButton); // exclude
    EXPECT_EQ(form->ListBox1->entries().items(), (Names{"b.txt", "d.txt", "c.txt", "a.txt"}));
    EXPECT_EQ(state().FileCount, 4);
    EXPECT_EQ(form->firstLine(core::Field::FileCount), "4");

    if (mode != 4) {
        form->Memo1->clear();
        QTest::keyClicks(form->Memo1, "img_");
        QTest::mouseClick(form->UpDown1->upButton(), Qt::LeftButton); // 5 digits
        form->ScrollBar1->setPosition(10);
        form->ScrollBar2->setPosition(5);
        EXPECT_EQ(form->firstLine(core::Field::TargetName), "img_00010.txt");
    }
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;

    // Paired by index with sources, the list order after drag and exclusion. Entry i gets the
    // number 10 + 5 * i, so a.txt at index 3 becomes 00025.
    const Names targets = {"img_00010.txt", "img_00015.txt", "img_00020.txt", "img_00025.txt"};
    const Names sources = {"b.txt", "d.txt", "c.txt", "a.txt"};
    const std::string& into = mode == 1 ? source.folder() : destination.folder();
    for (size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i]);
        const std::string original(files[static_cast<size_t>(
                                            std::find_if(files.begin(), files.end(),
                                                         [&](const auto& f) { return f.first == sources[i]; })
                                            - files.begin())]
                                       .second,
                                   sources[i][0]);
        // Only a copy leaves the source in place; a rename, a move and a delete all take it away.
        EXPECT_EQ(test::exists(source.path(sources[i])), mode == 2);
        if (mode != 4)
            EXPECT_EQ(test::readFile(into + targets[i]), original);
        else
            EXPECT_FALSE(test::exists(source.path(targets[i])));
    }
    EXPECT_TRUE(test::exists(source.path("e.txt"))); // excluded: untouched
    // A fifth file would have got 25 + 5 = 30, so this name would betray that the excluded file
    // was processed too.
    EXPECT_FALSE(test::exists(into + "img_00030.txt"));

    // The windows after the run.
    EXPECT_EQ(form->ListBox1->entries().count(), 0);
    EXPECT_EQ(state().FileCount, 0);
    EXPECT_EQ(form->firstLine(core::Field::SourceFolder), "");
    EXPECT_EQ(form->firstLine(core::Field::FileCount), "");
    EXPECT_FALSE(form->Button3->isEnabled());
    EXPECT_FALSE(form->RadioGroup2->isEnabled());
    EXPECT_EQ(form->RadioGroup2->itemIndex(), 3);
    EXPECT_EQ(state().SortMode, 3);
    // After a delete the name proposed from the selection still stands: e.tx, the first four bytes
    // of e.txt, and four digits. The other modes show the last target, 10 + 3 * 5 = 25 in five
    // digits.
    EXPECT_EQ(form->firstLine(core::Field::TargetName), mode == 4 ? "e.tx0000.txt" : "img_00025.txt");
    EXPECT_EQ(state().SourceFolder, source.folder());
    EXPECT_FALSE(form3.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Modes, UserSeat,
                         ::testing::Values(SeatCase{"Rename", 1}, SeatCase{"Copy", 2},
                                           SeatCase{"Move", 3}, SeatCase{"Delete", 4}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
