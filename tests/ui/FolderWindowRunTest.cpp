// Copy and move runs made through the windows end to end: files chosen in the
// open dialog, the mode switched from the menu, the destination chosen in the
// folder window, the execute button clicked.
#include "Form1Fixture.h"

#include "doubles/ScriptedOpenFileDialog.h"
#include "doubles/ScriptedVolumes.h"
#include "support/TestEnvironment.h"
#include "ui/controls/DirectoryListBox.h"
#include "ui/controls/ListBoxControl.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

namespace tarnvell::test {
namespace {

using platform::normalFolder;

// The name labels the test instance; move picks the menu action and decides whether the source
// files should survive.
struct RunCase {
    const char* name;
    bool move;
};

// Takes the parameter through WithParamInterface, because Form1Fixture already brings the test
// base class and TestWithParam would add a second one.
class FolderWindowRunTest : public Form1Fixture, public ::testing::WithParamInterface<RunCase> {
protected:
    // Sources go in shots and results in album, side by side under one root, so a single listing
    // of the root offers the destination.
    FolderWindowRunTest()
        : m_root(normalFolder(m_temp.folder())), m_volumes({"/", m_root}, m_root)
    {
        m_temp.makeDir("shots");
        m_temp.makeDir("album");
        form->setOpenDialog(m_dialog);
        form2 = std::make_unique<ui::TForm2>(*form, m_volumes, boxes);
        form->setForm2(form2.get());
    }

    std::string inside(const std::string& name) const { return m_root + "/" + name; }

    // A real double click on the folder's entry in the folder list.
    void doubleClick(const std::string& folder)
    {
        ui::DirectoryListBox* list = form2->DirectoryListBox1();
        int row = -1;
        for (int r = 0; r < list->count(); ++r)
            if (list->itemPath(r) == folder)
                row = r;
        // A failed assertion returns from this helper only; the calling test carries on.
        ASSERT_GE(row, 0) << folder;
        list->scrollToItem(list->item(row));
        QCoreApplication::processEvents();
        // The rectangle is in viewport coordinates, hence the events go to the viewport. It is
        // read after scrolling and event processing, when the row has its final place.
        const QPoint centre = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre);
    }

    // Declared in order of need: the root comes from the folder, the volumes from the root, and
    // the window comes last so that it is destroyed first.
    TempFolder m_temp;
    std::string m_root;
    platform::ScriptedVolumes m_volumes;
    platform::ScriptedOpenFileDialog m_dialog;
    std::unique_ptr<ui::TForm2> form2;
};

TEST_P(FolderWindowRunTest, FilesLandInTheChosenFolderUnderNumberedNames)
{
    const bool move = GetParam().move;
    // Picked out of name order, with contents that tell which file is which: photo_a.jpg holds
    // "first" though it is chosen second.
    const std::vector<std::pair<std::string, std::string>> sources{
        {"photo_b.jpg", "second"}, {"photo_a.jpg", "first"}, {"photo_c.jpg", "third"}};
    std::vector<std::string> chosen;
    for (const auto& [name, bytes] : sources)
        chosen.push_back(m_temp.write("shots/" + name, bytes));

    m_dialog.queueSelection(chosen);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    ASSERT_EQ(state().FileCount, 3);
    (move ? form->MoveM1 : form->CopyC2)->trigger();
    EXPECT_FALSE(form->Button3->isEnabled()); // no destination yet

    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_TRUE(form2->isVisible());
    // Opening the root first puts album into the list, where the next double click can find it.
    doubleClick(m_root);
    doubleClick(inside("album"));
    QTest::mouseClick(form2->BitBtn1(), Qt::LeftButton);
    EXPECT_EQ(state().DestFolder, inside("album/"));
    ASSERT_TRUE(form->Button3->isEnabled());

    QTest::mouseClick(form->Button3, Qt::LeftButton);
    // The batch question, answered with OK.
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.shown().back().text;
    EXPECT_EQ(boxes.shown()[0].kind, platform::MsgKind::Confirmation);

    // Numbering follows the sorted names, not the order of picking: photo_a.jpg becomes
    // phot0000.jpg, photo_b.jpg phot0001.jpg and photo_c.jpg phot0002.jpg.
    const std::vector<std::pair<std::string, std::string>> targets{
        {"phot0000.jpg", "first"}, {"phot0001.jpg", "second"}, {"phot0002.jpg", "third"}};
    for (const auto& [name, bytes] : targets) {
        EXPECT_TRUE(exists(inside("album/" + name))) << name;
        EXPECT_EQ(readFile(inside("album/" + name)), bytes) << name;
    }
    for (const auto& [name, bytes] : sources) {
        // After a copy each source must still exist and after a move none may, so existence is
        // compared with the negated flag.
        EXPECT_EQ(exists(inside("shots/" + name)), !move) << name;
        if (!move) {
            EXPECT_EQ(readFile(inside("shots/" + name)), bytes);
        }
    }
    // A finished run empties the file list, which disables the execute button again.
    EXPECT_EQ(state().FileCount, 0);
    EXPECT_FALSE(form->Button3->isEnabled());
}

// The lambda supplies the suffix of the test name, so the names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(FolderWindow, FolderWindowRunTest,
                         ::testing::Values(RunCase{"Copy", false}, RunCase{"Move", true}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace tarnvell::test
