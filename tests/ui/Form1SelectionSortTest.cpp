// The file selection and the sort orders from the main window: files chosen
// through the open dialog (scripted), listed, sorted and renamed end to end.
#include "Form1Fixture.h"
#include "support/TestEnvironment.h"

#include "doubles/ScriptedOpenFileDialog.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvell::test {
namespace {

using platform::DialogButton;

// Drives the main window's file selection with real clicks and menu triggers while a scripted
// dialog supplies the chosen paths. Each test writes small files to a temporary folder, queues a
// dialog answer, opens the dialog, then checks the list, the state and the message boxes. Sort
// orders are picked on the radio buttons, and three tests go on to a rename and read the results
// from disk. An answer has to be queued before the click that opens the dialog, and an order can
// be picked only once files are listed.
class Form1SelectionTest : public Form1Fixture {
protected:
    Form1SelectionTest() { form->setOpenDialog(dialog); }

    std::vector<std::string> paths(std::initializer_list<const char*> names)
    {
        std::vector<std::string> result;
        for (const char* name : names)
            result.push_back(files.path(name));
        return result;
    }

    // Reads the display text through the model, as a view does, so it gives what the user sees;
    // entries() gives the stored bytes.
    QStringList shownEntries() const
    {
        QStringList texts;
        for (int row = 0; row < form->ListBox1->model()->rowCount(); ++row)
            texts << form->ListBox1->model()->index(row, 0).data().toString();
        return texts;
    }

    // A real click rather than a set index, so it also acts on an item that is already checked. Qt
    // drops clicks on a disabled button, so files must be selected first.
    void pickSortOrder(int index) { QTest::mouseClick(form->RadioGroup2->button(index), Qt::LeftButton); }

    TempFolder files;
    platform::ScriptedOpenFileDialog dialog;
};

TEST_F(Form1SelectionTest, ButtonSelectsFilesAndARenameRunsFromTheWindow)
{
    // Each file holds its own old name, so after the run the content tells which source landed on
    // which target.
    for (const char* name : {"c.JPG", "a.jpg", "b.jpg"})
        files.write(name, name);
    dialog.queueSelection(paths({"c.JPG", "a.jpg", "b.jpg"}));

    QTest::mouseClick(form->Button1, Qt::LeftButton);

    EXPECT_EQ(dialog.buttonText(DialogButton::Accept), "＜選択実行＞");
    EXPECT_EQ(dialog.buttonText(DialogButton::Reject), "＜キャンセル＞");
    // Listed by name: the list sorts itself from start-up until an order is picked.
    EXPECT_EQ(shownEntries(), (QStringList{"a.jpg", "b.jpg", "c.JPG"}));
    EXPECT_EQ(state().FileCount, 3);
    EXPECT_EQ(state().SourceFolder, files.folder());
    EXPECT_EQ(form->Memo6->firstLine(), "3");
    EXPECT_FALSE(form->Memo5->firstLine().empty());
    // Taken from the second of the three entries: the first four characters of b.jpg, then 0000, a
    // dot and its extension give b.jp0000.jpg.
    EXPECT_EQ(form->Memo1->firstLine(), "b.jp");
    EXPECT_EQ(form->Memo3->firstLine(), "jpg");
    EXPECT_EQ(form->Memo8->firstLine(), "b.jp0000.jpg");
    EXPECT_TRUE(form->Button3->isEnabled());
    EXPECT_TRUE(form->RadioGroup2->isEnabled());
    EXPECT_TRUE(boxes.shown().empty());

    pickSortOrder(2);
    EXPECT_EQ(shownEntries(), (QStringList{"c.JPG", "b.jpg", "a.jpg"}));
    EXPECT_EQ(form->helpContext(), 6);

    form->setFirstLine(core::Field::NamePart, "IMG_");
    // With N1 the run starts without the batch question, so no box appears by the end.
    form->N1->trigger();
    QTest::mouseClick(form->Button3, Qt::LeftButton);

    // c.JPG heads the reversed list and takes number 0000; its extension becomes the jpg of the
    // extension field.
    EXPECT_EQ(readFile(files.path("IMG_0000.jpg")), "c.JPG");
    EXPECT_EQ(readFile(files.path("IMG_0001.jpg")), "b.jpg");
    EXPECT_EQ(readFile(files.path("IMG_0002.jpg")), "a.jpg");
    EXPECT_EQ(form->ListBox1->entries().count(), 0);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Form1SelectionTest, MenuSelectsLikeTheButtonAndCancelKeepsTheSelection)
{
    files.write("x.png", "x");
    files.write("y.jpg", "y");
    form->CopyC2->trigger(); // Copy without a destination: the button stays off
    dialog.queueSelection(paths({"x.png", "y.jpg"}));

    form->F1->trigger();

    EXPECT_EQ(dialog.shownCount(), 1);
    EXPECT_EQ(dialog.buttonText(DialogButton::Accept), "＜選択実行＞");
    EXPECT_EQ(shownEntries(), (QStringList{"x.png", "y.jpg"}));
    EXPECT_EQ(form->Memo3->firstLine(), "jpg");
    EXPECT_FALSE(form->Button3->isEnabled());
    // png and jpg differ, so one warning appears. JPG beside jpg in the test above gave none: case
    // does not count.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "拡張子の異なるファイルが混在しています。");

    dialog.queueCancel();
    form->F1->trigger();
    EXPECT_EQ(dialog.shownCount(), 2);
    EXPECT_EQ(shownEntries(), (QStringList{"x.png", "y.jpg"}));
    EXPECT_EQ(state().FileCount, 2);
    EXPECT_EQ(form->Memo6->firstLine(), "2");
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(Form1SelectionTest, ANameThatIsNotUtf8IsShownAndRenamed)
{
    // 0x8E cannot start a UTF-8 character. The literal is split because the hex escape would
    // otherwise swallow the digits 01 after it.
    const std::string name = "\x8E\xCA\x90\x5E" "01.jpg";
    files.write(name, "picture");
    dialog.queueSelection({files.path(name)});

    form->F1->trigger();

    EXPECT_EQ(form->ListBox1->entries().item(0), name);
    EXPECT_EQ(shownEntries(), QStringList{QFile::decodeName(QByteArray::fromStdString(name))});
    form->N1->trigger();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(readFile(files.path("\x8E\xCA\x90\x5E" "0000.jpg")), "picture");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Form1SelectionTest, ASizeOrderOverAVanishedFileShowsTheErrorAndKeepsTheList)
{
    files.write("big", std::string(400, 'x'));
    files.write("small", "x");
    files.write("gone", "x");
    dialog.queueSelection(paths({"small", "big", "gone"}));
    form->F1->trigger();
    pickSortOrder(4);
    EXPECT_EQ(shownEntries(), (QStringList{"big", "gone", "small"}));
    ASSERT_EQ(unlink(files.path("gone").c_str()), 0);
    // A successful pick would overwrite this with 6, so the last check can tell that none was set.
    form->setHelpContext(2);

    pickSortOrder(3);

    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "ファイルが見つかりません");
    EXPECT_EQ(shownEntries(), (QStringList{"big", "gone", "small"}));
    // The mode records the pick even though the list still stands in the previous order.
    EXPECT_EQ(state().SortMode, 3);
    EXPECT_EQ(form->helpContext(), 2); // a failed pick sets none
}

// The statuses read ahead after the selection, then a file removed and one
// truncated before the click: the click gives what reading them then gives.
TEST_F(Form1SelectionTest, FilesChangedAfterTheReadAheadSortAsReadAtTheClick)
{
    files.write("big", std::string(400, 'x'));
    files.write("small", "x");
    files.write("mid", std::string(40, 'x'));
    dialog.queueSelection(paths({"small", "big", "mid"}));
    form->F1->trigger();
    // Without this wait the truncation could come before the read-ahead, and no outdated size
    // would ever be put to the test.
    form->statusesAhead()->waitUntilRead();
    ASSERT_EQ(truncate(files.path("big").c_str(), 0), 0);

    pickSortOrder(4);
    // The sizes read ahead, 400, 40 and 1, would have put big first.
    EXPECT_EQ(shownEntries(), (QStringList{"mid", "big", "small"}));

    ASSERT_EQ(unlink(files.path("mid").c_str()), 0);
    form->setHelpContext(2);
    pickSortOrder(3);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "ファイルが見つかりません");
    EXPECT_EQ(shownEntries(), (QStringList{"mid", "big", "small"}));
    EXPECT_EQ(state().SortMode, 3);
    EXPECT_EQ(form->helpContext(), 2);
}

// 日時正順 checked: a new selection stands in date order, and the run numbers
// the files in that order; clicking the checked item applies it again.
TEST_F(Form1SelectionTest, ANewSelectionIsPutInTheOrderTheSelectorShows)
{
    const auto dated = [&](const char* name, int day) {
        // Written before the times are set, since writing changes the modification time.
        files.write(name, name);
        const QDateTime when(QDate(2024, 5, day), QTime(12, 0, 0));
        struct timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, files.path(name).c_str(), times, 0), 0);
    };
    dated("a.jpg", 9);
    dated("b.jpg", 3);
    dated("c.jpg", 6);
    dialog.queueSelection(paths({"a.jpg", "b.jpg"}));
    form->F1->trigger();
    pickSortOrder(5);
    ASSERT_EQ(shownEntries(), (QStringList{"b.jpg", "a.jpg"}));

    dialog.queueSelection(paths({"a.jpg", "b.jpg", "c.jpg"}));
    form->F1->trigger();

    EXPECT_TRUE(form->RadioGroup2->button(5)->isChecked());
    // Days 3, 6 and 9; name order would have put a.jpg first.
    EXPECT_EQ(shownEntries(), (QStringList{"b.jpg", "c.jpg", "a.jpg"}));
    // Three and not five: the new selection replaces the earlier two entries.
    EXPECT_EQ(form->ListBox2->entries().count(), 3);

    // Moved by hand, then the checked item clicked again: date order once more.
    form->ListBox1->entries().replaceAll({"a.jpg", "b.jpg", "c.jpg"});
    form->setHelpContext(2);
    // The button is already checked, so its state does not change; the click alone has to bring
    // the sort.
    pickSortOrder(5);
    EXPECT_EQ(shownEntries(), (QStringList{"b.jpg", "c.jpg", "a.jpg"}));
    EXPECT_EQ(form->helpContext(), 6);

    form->setFirstLine(core::Field::NamePart, "d");
    form->N1->trigger();
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    EXPECT_EQ(readFile(files.path("d0000.jpg")), "b.jpg");
    EXPECT_EQ(readFile(files.path("d0001.jpg")), "c.jpg");
    EXPECT_EQ(readFile(files.path("d0002.jpg")), "a.jpg");
}

} // namespace
} // namespace tarnvell::test
