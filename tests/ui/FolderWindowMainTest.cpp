// The folder window together with the real main window: the browse button, the
// hand-over through the hidden field Edit1, and what the main window shows.
#include "Form1Fixture.h"

#include "doubles/ScriptedVolumes.h"
#include "support/TestEnvironment.h"
#include "ui/controls/DirectoryListBox.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tarnvell::test {
namespace {

using platform::normalFolder;

// Joins a real TForm2 to the fixture's main window over scripted volumes, with two sibling
// folders, dest and other, to choose between.
class FolderWindowMainTest : public Form1Fixture {
protected:
    FolderWindowMainTest()
        : m_root(normalFolder(m_temp.folder())), m_volumes({"/", m_root}, m_root)
    {
        m_temp.makeDir("dest");
        m_temp.makeDir("other");
        // Must come before form2 is built, because the folder window takes its position from the
        // main window at construction.
        form->move(200, 150);
        form2 = std::make_unique<ui::TForm2>(*form, m_volumes, boxes);
        form->setForm2(form2.get());
    }

    // The root carries no trailing slash, so "dest" gives root/dest and "dest/" gives the form
    // with a separator that the windows exchange.
    std::string inside(const std::string& name) const { return m_root + "/" + name; }

    // Sets the list's folder directly; the window takes it as the choice just as it does after a
    // double click.
    void choose(const std::string& folder) { form2->DirectoryListBox1()->setDirectory(folder); }
    void clickOk() { QTest::mouseClick(form2->BitBtn1(), Qt::LeftButton); }
    void clickAbort() { QTest::mouseClick(form2->BitBtn2(), Qt::LeftButton); }
    std::string memo9() const { return form->Memo9->firstLine(); }

    // The order of these members matters: m_root is computed from m_temp and m_volumes from
    // m_root, and initialisation follows declaration. form2 comes last, so it is destroyed before
    // the volumes it works with.
    TempFolder m_temp;
    std::string m_root;
    platform::ScriptedVolumes m_volumes;
    std::unique_ptr<ui::TForm2> form2;
};

TEST_F(FolderWindowMainTest, OpensTenPixelsDownAndRightOfTheMainWindow)
{
    // With the main window at 200, 150 this is 210, 160.
    EXPECT_EQ(form2->pos(), form->pos() + QPoint(10, 10));
    EXPECT_FALSE(form2->isVisible());
}

TEST_F(FolderWindowMainTest, BrowseButtonEmptiesTheDestinationAndShowsTheWindow)
{
    form->CopyC2Click();
    choose(inside("dest"));
    clickOk();
    ASSERT_EQ(state().DestFolder, inside("dest/"));
    // The second line is there to show that browsing empties only the first line and leaves the
    // rest of the memo alone.
    form->Memo9->setPlainText(QStringLiteral("first line\nsecond line"));
    const bool button3 = form->Button3->isEnabled();

    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(form2->Edit1()->text(), "");
    EXPECT_EQ(memo9(), "");
    EXPECT_EQ(form->Memo9->toPlainText(), "\nsecond line");
    EXPECT_EQ(state().DestFolder, "");
    // Edit1 keeps the last folder handed over although the destination is now empty; the test on
    // an unchanged folder below depends on this.
    EXPECT_EQ(form->Edit1->textBytes(), inside("dest/"));
    EXPECT_EQ(form->Button3->isEnabled(), button3);
}

TEST_F(FolderWindowMainTest, OkHandsTheFolderToTheMainWindow)
{
    form->CopyC2Click();
    form->Button2Click();
    choose(inside("dest"));
    clickOk();
    EXPECT_FALSE(form2->isVisible());
    EXPECT_EQ(form->Edit1->textBytes(), inside("dest/"));
    EXPECT_EQ(state().DestFolder, inside("dest/"));
    // The memo shows the path shortened to 300 pixels, while DestFolder keeps it in full.
    EXPECT_EQ(memo9(), form->minimizeName(inside("dest/"), 300));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FolderWindowMainTest, OkBeforeAnyFolderIsChosenLeavesTheDestinationEmptyAndSaysSo)
{
    form->CopyC2Click();
    form->Button2Click();
    clickOk();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(form2->isVisible());
    // Still the text Edit1 had at the start, which shows that nothing was handed over.
    EXPECT_EQ(form->Edit1->textBytes(), "Edit1");
    EXPECT_EQ(state().DestFolder, "");
    EXPECT_EQ(memo9(), "");
}

TEST_F(FolderWindowMainTest, OkOnTheFolderEdit1AlreadyHoldsChangesNothing)
{
    form->CopyC2Click();
    form->Button2Click();
    choose(inside("dest"));
    clickOk();

    // Browsing empties the destination, and OK then hands over the text Edit1 already holds. The
    // destination is filled only when Edit1 changes, so it stays empty.
    form->Button2Click();
    clickOk();
    EXPECT_EQ(form->Edit1->textBytes(), inside("dest/"));
    EXPECT_EQ(state().DestFolder, "");
    EXPECT_EQ(memo9(), "");

    // Another folder is taken again.
    form->Button2Click();
    choose(inside("other"));
    clickOk();
    EXPECT_EQ(state().DestFolder, inside("other/"));
}

// Closing hands nothing over, so the three values part: the choice is other/, Edit1 still holds
// dest/, and the destination is empty since the browse click.
TEST_F(FolderWindowMainTest, TheCloseBoxLeavesTheDestinationEmptyAndKeepsTheChoice)
{
    form->MoveM1Click();
    form->Button2Click();
    choose(inside("dest"));
    clickOk();
    form->Button2Click();
    choose(inside("other"));
    form2->close();
    EXPECT_FALSE(form2->isVisible());
    EXPECT_EQ(form2->ChosenFolder(), inside("other/"));
    EXPECT_EQ(state().DestFolder, "");
    EXPECT_EQ(memo9(), "");
    EXPECT_EQ(form->Edit1->textBytes(), inside("dest/"));
}

TEST_F(FolderWindowMainTest, AbortEmptiesBothTheChoiceAndTheDestination)
{
    form->CopyC2Click();
    form->Button2Click();
    choose(inside("dest"));
    clickOk();
    form->Button2Click();
    // Put in after browsing has emptied the memo, so the empty line checked below can only come
    // from the abort button.
    form->Memo9->setFirstLine("typed");
    clickAbort();
    EXPECT_EQ(form2->ChosenFolder(), "");
    EXPECT_EQ(form->Edit1->textBytes(), "");
    EXPECT_EQ(state().DestFolder, "");
    EXPECT_EQ(memo9(), "");
    EXPECT_FALSE(form2->isVisible());
}

TEST_F(FolderWindowMainTest, AnUnreadableFolderLeavesBothWindowsUsable)
{
    form->CopyC2Click();
    form->Button2Click();
    // The folder is marked before the list is set to the root, and it must still appear there as a
    // row; the failure comes on opening it.
    m_volumes.makeUnreadable(inside("dest"));
    form2->DirectoryListBox1()->setDirectory(m_root);
    // Gives the row or -1, and the assertion below stops the test before -1 could reach item().
    const int row = [&] {
        for (int r = 0; r < form2->DirectoryListBox1()->count(); ++r)
            if (form2->DirectoryListBox1()->itemPath(r) == inside("dest"))
                return r;
        return -1;
    }();
    ASSERT_GE(row, 0);
    // Emits the list's signal directly, which runs the same handling as a mouse double click
    // without needing the row on screen.
    emit form2->DirectoryListBox1()->itemDoubleClicked(form2->DirectoryListBox1()->item(row));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Error);
    // A failed opening must leave the list on the folder it showed before.
    EXPECT_EQ(form2->DirectoryListBox1()->directory(), m_root);
    EXPECT_TRUE(form2->isVisible());

    choose(inside("other"));
    clickOk();
    EXPECT_EQ(state().DestFolder, inside("other/"));
}

TEST_F(FolderWindowMainTest, AFolderNameThatIsNotUtf8ReachesTheDestinationByteForByte)
{
    // Not valid UTF-8, since 0x83 cannot begin a character and 0xff does not occur in it. Decoding
    // it as UTF-8 and back would alter the bytes, so the comparisons below are made on raw
    // strings.
    const std::string name = "\x83\x74\x83\x48\x83\x8b\x83\x5f-\xff"; // Shift-JIS bytes
    m_temp.makeDir(name);
    form->CopyC2Click();
    form->Button2Click();
    form2->DirectoryListBox1()->setDirectory(m_root);
    int row = -1;
    for (int r = 0; r < form2->DirectoryListBox1()->count(); ++r)
        if (form2->DirectoryListBox1()->itemPath(r) == inside(name))
            row = r;
    ASSERT_GE(row, 0);
    emit form2->DirectoryListBox1()->itemDoubleClicked(form2->DirectoryListBox1()->item(row));
    EXPECT_EQ(form2->ChosenFolder(), inside(name + "/"));
    clickOk();
    EXPECT_EQ(state().DestFolder, inside(name + "/"));
}

// A null typed text means the display is left as the window filled it.
struct TypedFolderCase {
    const char* what;
    const char* typed; // relative to the test's root where it starts with "@"
    const char* expected; // likewise; "dest/" is the folder chosen in the list
};

TEST_F(FolderWindowMainTest, AFullPathTypedIntoTheDisplayIsTheDestination)
{
    const TypedFolderCase cases[] = {
        {"a new folder", "@new", "@new/"},
        {"a new folder with its slash", "@dest/2024 夏/", "@dest/2024 夏/"},
        {"an existing folder", "@other", "@other/"},
        {"not a full path", "typed/elsewhere", "@dest/"},
        {"nothing typed", nullptr, "@dest/"},
    };
    // "@new" becomes root/new and "typed/elsewhere" stays as it is. The text must not be null, so
    // the typed one is resolved only after a check.
    const auto resolve = [this](const char* text) {
        const std::string s(text);
        return s[0] == '@' ? m_root + "/" + s.substr(1) : s;
    };
    for (const TypedFolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this reset the last two cases, which both end in dest/, would clash: the second
        // would change nothing in Edit1 and leave the destination empty.
        form->setEdit1Text(""); // each case hands over a change
        form->CopyC2Click();
        form->Button2Click();
        // Passing through other makes the step to dest a real change of folder, even when the
        // previous case left the list there.
        choose(inside("other"));
        choose(inside("dest"));
        if (c.typed != nullptr) {
            form2->Edit1()->setFocus();
            // With everything selected, insert() replaces the shown path instead of adding to it.
            form2->Edit1()->selectAll();
            form2->Edit1()->insert(QString::fromStdString(resolve(c.typed)));
        }
        QTest::keyClick(form2->Edit1(), Qt::Key_Return);
        EXPECT_FALSE(form2->isVisible());
        EXPECT_EQ(state().DestFolder, resolve(c.expected));
    }
}

TEST_F(FolderWindowMainTest, ARunIntoATypedNewFolderOffersToCreateItFirst)
{
    TempFolder files;
    files.write("a.jpg", "a");
    form->CopyC2Click();
    form->Button2Click();
    choose(inside("dest"));
    form2->Edit1()->setText(QString::fromStdString(inside("new")));
    clickOk();
    // Sets by hand what the open dialog would have produced; the list entry, the count, the source
    // folder and the count field must agree for the run to start.
    form->ListBox1->entries().add("a.jpg");
    state().FileCount = 1;
    state().SourceFolder = files.folder();
    form->setFirstLine(core::Field::FileCount, "1");
    form->N1Click();
    // The boxes are answered while the click below is still being handled, so the answers are
    // queued first: Yes to creating the folder, OK to the question that follows.
    boxes.answers({platform::MsgResult::Yes, platform::MsgResult::Ok});

    form->Button3->click();

    ASSERT_GE(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], inside("new/") + " は有りません。作成しますか？。");
    // Finding the bytes under the numbered name proves that the folder was made and the file
    // copied after the question.
    EXPECT_EQ(readFile(inside("new/") + "0000."), "a");
}

} // namespace
} // namespace tarnvell::test
