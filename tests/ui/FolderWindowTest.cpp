/*
 * Drives the folder window TForm2 against a fake host and scripted volumes made from two temporary
 * trees. Tests act on its list, drive selector and buttons, then compare ChosenFolder() with what
 * the host received. A folder opened in the list becomes the choice at once, but the host gets it
 * only through OK, and Abort hands over an empty one. The host ignores a text equal to the one it
 * holds, and browse() empties the destination without touching that text, so the order of
 * browsing, choosing and confirming decides the results.
 */
#include "platform/MinimizeName.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "doubles/ScriptedVolumes.h"
#include "support/TestEnvironment.h"
#include "ui/controls/DirectoryListBox.h"
#include "ui/controls/DriveComboBox.h"
#include "ui/Getdir.h"

#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tarnvell::ui {
namespace {

using platform::normalFolder;
using platform::ScriptedMessageBoxes;
using platform::ScriptedVolumes;
using test::TempFolder;

// Turns display text back into file name bytes, so that it can be compared with the paths kept as
// std::string.
std::string bytesOf(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

// The main window's side of the hand-over: Edit1 with its design text, whose
// change handler takes the text as the destination folder.
class FakeMainWindow : public FolderWindowHost {
public:
    std::string edit1 = "Edit1";
    std::string destFolder;
    std::string memo9;
    // Counts real changes only; handing over the same text again does not raise it.
    int edit1Changes = 0;
    // The window is expected ten pixels right of and below this point.
    QPoint position{120, 80};

    void setEdit1Text(const std::string& text) override
    {
        // Models a field whose change handler runs only when the text differs. Handing over "x/"
        // twice sets destFolder once; if browse() cleared it in between, it stays empty.
        if (text == edit1)
            return;
        edit1 = text;
        ++edit1Changes;
        destFolder = text;
        memo9 = text;
    }
    // Needed beside setEdit1Text(): when edit1 is already empty, setting it to empty returns early
    // and would leave memo9 as it was.
    void clearMemo9FirstLine() override { memo9.clear(); }
    QPoint mainWindowPosition() const override { return position; }

    // The browse button, as the main window does it.
    void browse(TForm2& form)
    {
        // Empties the display, the memo and the destination but leaves edit1 alone, so edit1 still
        // holds the folder handed over last.
        form.Edit1()->clear();
        memo9.clear();
        destFolder.clear();
        form.show();
    }
};

// Two "volumes" made of temporary folders: photos/ with subfolders, and a second
// one; the program starts in photos/.
class FolderWindowTest : public ::testing::Test {
protected:
    FolderWindowTest()
        : m_volumeA(normalFolder(m_tempA.folder())),
          m_volumeB(normalFolder(m_tempB.folder())),
          m_volumes({"/", m_volumeA, m_volumeB}, m_volumeA + "/photos")
    {
        for (const char* name : {"photos", "photos/2024", "photos/Album", "photos/beach", "music"})
            m_tempA.makeDir(name);
        m_tempB.makeDir("backup");
        // Set before the window is built, because its list opens at the current folder.
        m_volumes.setCurrentFolder(m_volumeA + "/photos");
        m_form = std::make_unique<TForm2>(m_main, m_volumes, m_boxes);
    }

    std::string a(const std::string& inside) const { return m_volumeA + "/" + inside; }

    // Finds only what the list shows now, which is the chain down to the open folder and its
    // direct subfolders; anything else gives -1.
    int rowOf(const std::string& folder) const
    {
        DirectoryListBox* list = m_form->DirectoryListBox1();
        for (int row = 0; row < list->count(); ++row)
            if (list->itemPath(row) == folder)
                return row;
        return -1;
    }

    // A real double click on the entry of the folder.
    void doubleClick(const std::string& folder)
    {
        DirectoryListBox* list = m_form->DirectoryListBox1();
        const int row = rowOf(folder);
        // Keeps -1 away from item(). The assertion leaves only this helper, so the calling test
        // goes on after a failure.
        ASSERT_GE(row, 0) << folder;
        list->scrollToItem(list->item(row));
        QCoreApplication::processEvents();
        const QRect place = list->visualItemRect(list->item(row));
        // As the system delivers it: a click, then the second press as a double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, place.center());
    }

    void selectDrive(const std::string& root)
    {
        DriveComboBox* drives = m_form->DriveComboBox1();
        // Entries are looked up by the root's bytes. An unknown root gives -1, which clears the
        // selection, and an entry that is already current causes no change signal.
        drives->setCurrentIndex(drives->findData(QByteArray::fromStdString(root)));
    }

    // Initialised from top to bottom: the folders, their normalised paths, then the volumes built
    // from them. The window comes last, so it is destroyed before the host, boxes and volumes it
    // was given.
    TempFolder m_tempA;
    TempFolder m_tempB;
    std::string m_volumeA;
    std::string m_volumeB;
    ScriptedVolumes m_volumes;
    ScriptedMessageBoxes m_boxes;
    FakeMainWindow m_main;
    std::unique_ptr<TForm2> m_form;
};

// The next control the Tab key reaches from a control.
QWidget* nextTabStop(QWidget* from)
{
    // The focus chain is a ring that also holds widgets that are no tab stops, hence the filters.
    // isVisibleTo() ignores that the window itself is hidden, so this works before it is shown. If
    // nothing qualifies, the walk ends back at the start.
    for (QWidget* next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled()
            && next->isVisibleTo(from->window()) && next->focusProxy() == nullptr)
            return next;
    return from;
}

// The expected place and font of one control, which is looked up by its object name.
struct Placement {
    const char* name;
    QRect geometry;
    int fontPixels;
    bool bold;
};

TEST_F(FolderWindowTest, ControlsSitAtTheirPlacesInTheirFonts)
{
    const Placement placements[] = {
        {"Edit1", {0, 10, 311, 25}, 17, true},
        {"DriveComboBox1", {3, 40, 201, 24}, 18, true},
        {"DirectoryListBox1", {3, 70, 201, 191}, 18, true},
        {"BitBtn1", {220, 50, 81, 31}, 15, false},
        {"BitBtn2", {220, 90, 81, 31}, 15, false},
        {"Panel1", {310, 0, 5, 271}, 15, false},
    };
    for (const Placement& p : placements) {
        const QWidget* control = m_form->findChild<QWidget*>(QString::fromLatin1(p.name));
        // Stops here on a wrong name, because the checks below dereference the pointer.
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->geometry(), p.geometry) << p.name;
        EXPECT_EQ(control->font().pixelSize(), p.fontPixels) << p.name;
        EXPECT_EQ(control->font().bold(), p.bold) << p.name;
    }
    EXPECT_EQ(m_form->objectName(), "Form2");
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("コピー・移動先ホルダー指定"));
    EXPECT_EQ(m_form->Edit1()->text(), "Edit1");
    EXPECT_EQ(m_form->BitBtn1()->text(), "OK");
    EXPECT_EQ(m_form->BitBtn2()->text(), QStringLiteral("中止"));
    EXPECT_TRUE(m_form->BitBtn1()->isDefault());
    EXPECT_FALSE(m_form->BitBtn1()->icon().isNull());
    EXPECT_FALSE(m_form->BitBtn2()->icon().isNull());
    EXPECT_EQ(m_form->palette().color(QPalette::Window), QColor(0, 128, 128));
    EXPECT_EQ(m_form->Panel1()->palette().color(QPalette::Window), QColor(0, 128, 128));
    // A close box and nothing else; the size cannot be dragged.
    const Qt::WindowFlags flags = m_form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum fix the size. The width 315 is where Panel1 ends, 310 plus 5, and
    // the height 271 is the panel's own.
    EXPECT_EQ(m_form->minimumSize(), QSize(315, 271));
    EXPECT_EQ(m_form->maximumSize(), QSize(315, 271));
    // Tab order: selector, list, OK, Abort, display, and round again.
    const std::vector<QWidget*> stops{m_form->DriveComboBox1(), m_form->DirectoryListBox1(),
                                      m_form->BitBtn1(), m_form->BitBtn2(), m_form->Edit1()};
    // The modulo closes the ring: after the last stop, index 4, the expected next one is index 0.
    for (size_t i = 0; i < stops.size(); ++i)
        EXPECT_EQ(nextTabStop(stops[i]), stops[(i + 1) % stops.size()]) << i;
}

TEST_F(FolderWindowTest, OpensBesideTheMainWindowWhereverThatMovesLater)
{
    // The host's 120, 80 plus ten each way.
    EXPECT_EQ(m_form->pos(), QPoint(130, 90));
    m_main.position = {400, 300};
    m_main.browse(*m_form);
    // The place is worked out once, at construction; showing the window after the host has moved
    // does not recompute it.
    EXPECT_EQ(m_form->pos(), QPoint(130, 90));
}

TEST_F(FolderWindowTest, ListShowsTheChainFromTheVolumeRootAndTheSubfoldersOneStepIn)
{
    const DirectoryListBox* list = m_form->DirectoryListBox1();
    // The second number is the depth below the volume root. The folder music is absent because it
    // lies beside the open folder, neither on its chain nor inside it.
    const std::vector<std::pair<std::string, int>> expected{
        {m_volumeA, 0}, {a("photos"), 1}, {a("photos/2024"), 2}, {a("photos/Album"), 2},
        {a("photos/beach"), 2}};
    // Must hold before the loop, which uses the row as an index into the expected entries.
    ASSERT_EQ(list->count(), static_cast<int>(expected.size()));
    for (int row = 0; row < list->count(); ++row) {
        EXPECT_EQ(list->itemPath(row), expected[row].first);
        EXPECT_EQ(list->itemLevel(row), expected[row].second);
    }
    // Row 1 is photos, the open folder, below its root in row 0.
    EXPECT_EQ(list->currentRow(), 1);
    // The root row shows its full path, while a row further down shows just the folder's own name.
    EXPECT_EQ(list->item(0)->text(), QFile::decodeName(QByteArray::fromStdString(m_volumeA)));
    EXPECT_EQ(list->item(3)->text(), "Album");
    EXPECT_EQ(m_form->DriveComboBox1()->drive(), m_volumeA);
}

// OK before any folder was chosen would close the window on a blank
// destination without a word: it says so, hands nothing over and stays.
TEST_F(FolderWindowTest, OkBeforeAnyFolderIsChosenSaysSoAndHandsOverNothing)
{
    m_main.browse(*m_form);
    // The list already stands on photos, yet that does not count as a choice until the user acts.
    EXPECT_EQ(m_form->ChosenFolder(), "");
    QTest::mouseClick(m_form->BitBtn1(), Qt::LeftButton);
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_EQ(m_boxes.shown()[0].text,
              "ホルダーが選択されていません。\n一覧でホルダーを選んでから OK を押してください。");
    EXPECT_EQ(m_main.edit1, "Edit1");
    // Zero changes shows that the host was not called with a new text, not merely that the final
    // text looks the same.
    EXPECT_EQ(m_main.edit1Changes, 0);
    EXPECT_EQ(m_main.destFolder, "");
    EXPECT_TRUE(m_form->isVisible());
}

TEST_F(FolderWindowTest, DoubleClickOpensTheFolderAndMakesItTheCurrentFolder)
{
    m_main.browse(*m_form);
    doubleClick(a("photos/beach"));
    EXPECT_EQ(m_form->DirectoryListBox1()->directory(), a("photos/beach"));
    // Opening a folder in the list also makes it the program's current folder.
    EXPECT_EQ(m_volumes.currentFolder(), a("photos/beach"));
    EXPECT_EQ(m_form->ChosenFolder(), a("photos/beach/"));

    // Up the chain again.
    doubleClick(m_volumeA);
    EXPECT_EQ(m_volumes.currentFolder(), m_volumeA);
    EXPECT_EQ(m_form->ChosenFolder(), m_volumeA + "/");
    // With the root open, its subfolders follow it directly, and music comes before photos, so it
    // moves up to row 1.
    EXPECT_EQ(rowOf(a("music")), 1);
    EXPECT_TRUE(m_boxes.shown().empty());
}

// The directory stays the same here, so the choice has to come from the double click itself and
// not from a change of folder.
TEST_F(FolderWindowTest, DoubleClickOnTheOpenFolderChoosesIt)
{
    doubleClick(a("photos"));
    EXPECT_EQ(m_form->ChosenFolder(), a("photos/"));
    EXPECT_EQ(m_form->DirectoryListBox1()->directory(), a("photos"));
}

// A folder to open and the text that must reach the host for it.
struct ChosenCase {
    std::string folder;
    std::string chosen;
};

// The fixture already derives from the test class, so only the parameter interface is added.
class ChosenFolderTest : public FolderWindowTest, public ::testing::WithParamInterface<ChosenCase> {};

// A separator is added only where it is missing: "/tmp" becomes "/tmp/", while "/" and "/tmp/"
// stay as they are.
TEST_P(ChosenFolderTest, EndsInOneSeparator)
{
    m_main.browse(*m_form);
    m_form->DirectoryListBox1()->setDirectory(GetParam().folder);
    EXPECT_EQ(m_form->ChosenFolder(), GetParam().chosen);
    // The key goes to the window itself and reaches OK as the default button.
    QTest::keyClick(m_form.get(), Qt::Key_Return);
    EXPECT_EQ(m_main.edit1, GetParam().chosen);
    EXPECT_EQ(m_main.destFolder, GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(FolderWindow, ChosenFolderTest,
                         ::testing::Values(ChosenCase{"/", "/"}, ChosenCase{"/tmp", "/tmp/"},
                                           ChosenCase{"/tmp/", "/tmp/"}));

TEST_F(FolderWindowTest, DisplayShowsTheChosenFolderShortenedInTheWindowFont)
{
    std::string deep = "photos";
    for (const char* name : {"a-rather-long-folder-name", "another-long-folder-name", "last"}) {
        // Grows by one level per turn, creating photos/a-rather-long-folder-name, then the folder
        // inside it, and so on.
        deep += std::string("/") + name;
        m_tempA.makeDir(deep);
    }
    m_main.browse(*m_form);
    m_form->DirectoryListBox1()->setDirectory(a(deep));
    const std::string chosen = a(deep) + "/";
    EXPECT_EQ(m_form->ChosenFolder(), chosen);
    const std::string shown = bytesOf(m_form->Edit1()->text());
    // The path is measured in the window's font, not the larger bold font of the display, and the
    // limit is 200 pixels.
    EXPECT_EQ(shown, platform::MinimizeName(chosen, m_form->font(), 200));
    // Guards the test itself: if the path fitted uncut, the checks on shortening would prove
    // nothing.
    EXPECT_NE(shown, chosen);
    EXPECT_LE(QFontMetrics(m_form->font()).horizontalAdvance(m_form->Edit1()->text()), 200);

    QTest::mouseClick(m_form->BitBtn1(), Qt::LeftButton);
    EXPECT_EQ(m_main.edit1, chosen); // the full path, not the display
}

TEST_F(FolderWindowTest, OkOnTheFolderEdit1AlreadyHoldsChangesNothing)
{
    m_main.browse(*m_form);
    doubleClick(a("photos/Album"));
    QTest::mouseClick(m_form->BitBtn1(), Qt::LeftButton);
    ASSERT_EQ(m_main.destFolder, a("photos/Album/"));
    // Remembered because the second OK must not add to it.
    const int changes = m_main.edit1Changes;

    m_main.browse(*m_form);
    EXPECT_EQ(m_form->Edit1()->text(), "");
    // The display is empty but the choice is still there, so OK raises no box. It hands over the
    // same text, which the host ignores, and the destination stays as browsing left it.
    QTest::mouseClick(m_form->BitBtn1(), Qt::LeftButton);
    EXPECT_EQ(m_main.edit1Changes, changes);
    EXPECT_EQ(m_main.destFolder, "");
    EXPECT_EQ(m_main.memo9, "");
}

TEST_F(FolderWindowTest, TheCloseBoxHandsOverNothingAndKeepsTheChoice)
{
    m_main.browse(*m_form);
    doubleClick(a("photos/beach"));
    m_form->close();
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_form->ChosenFolder(), a("photos/beach/"));
    // The choice lives in the window and edit1 in the host; closing keeps the first and does not
    // touch the second.
    EXPECT_EQ(m_main.edit1, "Edit1");
    EXPECT_EQ(m_main.edit1Changes, 0);
    EXPECT_EQ(m_main.destFolder, "");

    // Shown again: same volume and folder, display emptied by the browse button.
    m_main.browse(*m_form);
    // Reopening does not reset the list or the choice, since browsing clears only the display.
    EXPECT_EQ(m_form->DirectoryListBox1()->directory(), a("photos/beach"));
    EXPECT_EQ(m_form->Edit1()->text(), "");
    EXPECT_EQ(m_form->ChosenFolder(), a("photos/beach/"));
}

TEST_F(FolderWindowTest, AbortEmptiesTheChoiceAndTheDestination)
{
    m_main.browse(*m_form);
    doubleClick(a("photos/beach"));
    QTest::mouseClick(m_form->BitBtn1(), Qt::LeftButton);
    ASSERT_EQ(m_main.destFolder, a("photos/beach/"));
    m_main.memo9 = "typed by the user";

    m_main.browse(*m_form);
    // Set again after browse() has cleared it, so that the empty memo below is the work of Abort.
    m_main.memo9 = "typed again";
    QTest::mouseClick(m_form->BitBtn2(), Qt::LeftButton);
    EXPECT_EQ(m_form->ChosenFolder(), "");
    // Edit1 went from the handed-over folder to empty, which is a change, so the destination is
    // emptied along with it.
    EXPECT_EQ(m_main.edit1, "");
    EXPECT_EQ(m_main.destFolder, "");
    EXPECT_EQ(m_main.memo9, "");
    EXPECT_FALSE(m_form->isVisible());
}

TEST_F(FolderWindowTest, EscapeDoesNothingAndEnterIsOk)
{
    m_main.browse(*m_form);
    doubleClick(a("photos/beach"));
    m_form->DirectoryListBox1()->setFocus();
    // Sent to the list, which has the focus, so the key must pass through a child control without
    // closing the window.
    QTest::keyClick(m_form->DirectoryListBox1(), Qt::Key_Escape);
    EXPECT_TRUE(m_form->isVisible());
    EXPECT_EQ(m_main.edit1Changes, 0);
    // Enter pressed in the list must reach OK rather than be used up there.
    QTest::keyClick(m_form->DirectoryListBox1(), Qt::Key_Return);
    EXPECT_FALSE(m_form->isVisible());
    EXPECT_EQ(m_main.edit1, a("photos/beach/"));
}

TEST_F(FolderWindowTest, EachVolumeRemembersItsOwnFolder)
{
    m_main.browse(*m_form);
    doubleClick(a("photos/2024"));
    selectDrive(m_volumeB);
    // A volume not visited before opens at its root.
    EXPECT_EQ(m_form->DirectoryListBox1()->directory(), m_volumeB);
    // Switching the volume counts as a choice by itself, without a double click.
    EXPECT_EQ(m_form->ChosenFolder(), m_volumeB + "/");
    doubleClick(m_volumeB + "/backup");

    selectDrive(m_volumeA);
    // Back on the first volume, the list returns to the folder left open there and not to the
    // root.
    EXPECT_EQ(m_form->DirectoryListBox1()->directory(), a("photos/2024"));
    EXPECT_EQ(m_volumes.currentFolder(), a("photos/2024"));
    EXPECT_EQ(m_form->ChosenFolder(), a("photos/2024/"));
    selectDrive(m_volumeB);
    EXPECT_EQ(m_form->ChosenFolder(), m_volumeB + "/backup/");
    EXPECT_TRUE(m_boxes.shown().empty());
}

TEST_F(FolderWindowTest, AnUnreadableFolderShowsTheErrorBoxAndTheListStays)
{
    m_main.browse(*m_form);
    doubleClick(a("photos/Album"));
    // A roundabout spelling of photos/beach: the mark must apply to the folder it leads to,
    // because the double click below uses the plain path.
    m_volumes.makeUnreadable(a("photos/Album/../beach"));
    // Goes back up from Album, so that beach is listed and can be clicked; this also makes photos/
    // the current choice.
    m_form->DirectoryListBox1()->setDirectory(a("photos"));
    // Taken just before the failing step, to show afterwards that the list was not partly rebuilt.
    const int rows = m_form->DirectoryListBox1()->count();

    doubleClick(a("photos/beach"));
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_EQ(m_boxes.shown()[0].type, ScriptedMessageBoxes::Type::Error);
    // The message has to name the folder that could not be opened.
    EXPECT_NE(m_boxes.shown()[0].text.find(a("photos/beach")), std::string::npos);
    EXPECT_EQ(m_form->DirectoryListBox1()->directory(), a("photos"));
    EXPECT_EQ(m_form->DirectoryListBox1()->count(), rows);
    // The current folder must not move ahead of the list: when opening fails, both stay on photos.
    EXPECT_EQ(m_volumes.currentFolder(), a("photos"));
    EXPECT_EQ(m_form->ChosenFolder(), a("photos/"));
    EXPECT_TRUE(m_form->isVisible());

    // Still usable.
    doubleClick(a("photos/2024"));
    EXPECT_EQ(m_form->ChosenFolder(), a("photos/2024/"));
    QTest::mouseClick(m_form->BitBtn1(), Qt::LeftButton);
    EXPECT_EQ(m_main.destFolder, a("photos/2024/"));
}

TEST_F(FolderWindowTest, AnUnreadableVolumeLeavesListSelectorAndChoiceAsTheyWere)
{
    m_main.browse(*m_form);
    doubleClick(a("photos/beach"));
    m_volumes.makeUnreadable(m_volumeB);
    selectDrive(m_volumeB);
    ASSERT_EQ(m_boxes.shown().size(), 1u);
    EXPECT_EQ(m_boxes.shown()[0].type, ScriptedMessageBoxes::Type::Error);
    EXPECT_EQ(m_form->DirectoryListBox1()->directory(), a("photos/beach"));
    // The selector has to fall back to the old volume, or it would name one volume while the list
    // shows the other.
    EXPECT_EQ(m_form->DriveComboBox1()->drive(), m_volumeA);
    EXPECT_EQ(m_form->ChosenFolder(), a("photos/beach/"));

    m_volumes.makeReadable(m_volumeB);
    // Works as a fresh selection because the selector went back to the first volume; had it stayed
    // on this one, setting the same index would signal nothing.
    selectDrive(m_volumeB);
    EXPECT_EQ(m_form->ChosenFolder(), m_volumeB + "/");
}

TEST_F(FolderWindowTest, FoldersMadeWhileHiddenAppearAtTheNextShowing)
{
    m_main.browse(*m_form);
    m_form->close();
    // Created while the window is closed, so a list that was not read again on showing would lack
    // it.
    m_tempA.makeDir("photos/new");
    m_main.browse(*m_form);
    // rowOf() gives -1 for a folder that is not listed, so zero or more means it was found.
    EXPECT_GE(rowOf(a("photos/new")), 0);
}

} // namespace
} // namespace tarnvell::ui
