// The program by keyboard alone, through the real windows: a copy run made with
// Tab, the arrows and Enter from the file dialog to the files in their new
// folder; the list's keys for details, moves and the information window's
// commands; the folder window's Enter and its OK with nothing chosen.
#include "Form1Fixture.h"

#include "doubles/ScriptedOpenFileDialog.h"
#include "doubles/ScriptedVolumes.h"
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/RunSupport.h"
#include "ui/controls/DirectoryListBox.h"
#include "ui/controls/EditField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tarnvell::test {
namespace {

using platform::normalFolder;

class KeyboardOnlyTest : public Form1Fixture {
protected:
    KeyboardOnlyTest() : m_root(normalFolder(m_temp.folder())), m_volumes({"/", m_root}, m_root)
    {
        m_temp.makeDir("shots");
        m_temp.makeDir("album");
        form->setOpenDialog(m_dialog);
        form2 = std::make_unique<ui::TForm2>(*form, m_volumes, boxes);
        form->setForm2(form2.get());
        form3 = std::make_unique<ui::TForm3>(
            [this](const std::string& command) { form->Edit2->setTextBytes(command); },
            form.get());
        form->setForm3(form3.get());
        form->show();
        activate(form.get());
    }

    std::string inside(const std::string& name) const { return m_root + "/" + name; }

    static void activate(QWidget* window)
    {
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        ASSERT_NE(focused(), nullptr);
        QTest::keyClick(focused(), key, modifiers);
    }

    // Tab (or Shift+Tab) until the control has the focus; a control the keys
    // never reach fails.
    static void tabTo(QWidget* control, bool backwards = false)
    {
        for (int presses = 0; presses < 30 && focused() != control; ++presses)
            press(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(focused(), control) << control->objectName().toStdString();
    }

    // Three photos chosen in the file dialog by Enter on ファイル選択.
    void chooseThreeFiles()
    {
        std::vector<std::string> chosen;
        for (const auto& [name, bytes] : kSources)
            chosen.push_back(m_temp.write("shots/" + name, bytes));
        m_dialog.queueSelection(chosen);
        tabTo(form->Button1);
        press(Qt::Key_Return);
        ASSERT_EQ(state().FileCount, 3);
    }

    std::vector<std::string> listed() const { return form->ListBox1->entries().items(); }

    const std::vector<std::pair<std::string, std::string>> kSources{
        {"photo_b.jpg", "second"}, {"photo_a.jpg", "first"}, {"photo_c.jpg", "third"}};

    TempFolder m_temp;
    std::string m_root;
    platform::ScriptedVolumes m_volumes;
    platform::ScriptedOpenFileDialog m_dialog;
    std::unique_ptr<ui::TForm2> form2;
    std::unique_ptr<ui::TForm3> form3;
};

TEST_F(KeyboardOnlyTest, ACopyRunFromTheFileDialogToTheResultsByKeysAlone)
{
    TempFolder journal;
    ui::RunSupport support(*form, boxes,
                           QString::fromStdString(journal.path("tarnvell/journal.sqlite")));
    EXPECT_EQ(focused(), form->Button1); // the first stop when the window opens
    chooseThreeFiles();

    // モード(M) → Copy(C), by the menu's access keys.
    press(Qt::Key_M, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_C);
    ASSERT_EQ(state().Mode, core::ModeCopy);

    // 参照 is a stop now: Enter opens the folder window.
    tabTo(form->Button2);
    press(Qt::Key_Return);
    ASSERT_TRUE(form2->isVisible());
    activate(form2.get());
    tabTo(form2->DirectoryListBox1());
    // The open folder is highlighted, its subfolders below it: album first.
    ui::DirectoryListBox* folders = form2->DirectoryListBox1();
    ASSERT_EQ(folders->itemPath(folders->currentRow()), m_root);
    press(Qt::Key_Down);
    ASSERT_EQ(folders->itemPath(folders->currentRow()), inside("album"));
    press(Qt::Key_Return); // chooses album
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(form2->ChosenFolder(), inside("album/"));
    press(Qt::Key_Return); // on the chosen folder: OK
    EXPECT_FALSE(form2->isVisible());
    EXPECT_EQ(state().DestFolder, inside("album/"));

    // Back in the main window: Shift+Tab to the execute button, Enter.
    activate(form.get());
    ASSERT_TRUE(form->Button3->isEnabled());
    tabTo(form->Button3, true);
    press(Qt::Key_Return);
    ASSERT_EQ(boxes.shown().size(), 1u); // the batch question, answered OK
    EXPECT_EQ(boxes.shown()[0].kind, platform::MsgKind::Confirmation);

    const std::vector<std::pair<std::string, std::string>> targets{
        {"phot0000.jpg", "first"}, {"phot0001.jpg", "second"}, {"phot0002.jpg", "third"}};
    for (const auto& [name, bytes] : targets)
        EXPECT_EQ(readFile(inside("album/" + name)), bytes) << name;
    for (const auto& [name, bytes] : kSources)
        EXPECT_EQ(readFile(inside("shots/" + name)), bytes) << name;
    EXPECT_FALSE(form->ResultLine->text().isEmpty());

    // The next selection clears the last run's line.
    for (const auto& [name, bytes] : kSources)
        m_temp.write("shots/" + name, bytes);
    chooseThreeFiles();
    EXPECT_TRUE(form->ResultLine->text().isEmpty());
}

TEST_F(KeyboardOnlyTest, TheListsKeysShowDetailsMoveEntriesAndGiveTheInformationWindowsCommands)
{
    chooseThreeFiles();
    ASSERT_EQ(listed(), (std::vector<std::string>{"photo_a.jpg", "photo_b.jpg", "photo_c.jpg"}));
    tabTo(form->ListBox1);
    press(Qt::Key_Home);

    // Enter: the details of the selected entry, as a click gives them.
    press(Qt::Key_Return);
    ASSERT_TRUE(form3->isVisible());
    EXPECT_EQ(form3->Memo1->firstLine(), "photo_a.jpg");
    EXPECT_EQ(focused(), form->ListBox1); // the keyboard stays in the list
    press(Qt::Key_Escape);
    EXPECT_FALSE(form3->isVisible());

    // Ctrl+Down: one place down, the entry still selected; again to the end.
    press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(listed(), (std::vector<std::string>{"photo_b.jpg", "photo_a.jpg", "photo_c.jpg"}));
    EXPECT_EQ(form->ListBox1->entries().selectedIndex(), 1);
    // Ctrl+Up: refused, as a drag upward is.
    press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts().back(), "その方向はファイル移動できません。");
    EXPECT_EQ(listed(), (std::vector<std::string>{"photo_b.jpg", "photo_a.jpg", "photo_c.jpg"}));
    EXPECT_EQ(form->ListBox1->entries().selectedIndex(), 1);

    // Ctrl+End sends the first entry to the end (最後尾へ).
    press(Qt::Key_Home);
    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(listed(), (std::vector<std::string>{"photo_a.jpg", "photo_c.jpg", "photo_b.jpg"}));

    // Delete excludes the selected entry (除　外); the count follows.
    press(Qt::Key_Home);
    press(Qt::Key_Delete);
    EXPECT_EQ(listed(), (std::vector<std::string>{"photo_c.jpg", "photo_b.jpg"}));
    EXPECT_EQ(state().FileCount, 2);
    EXPECT_EQ(form->Memo6->firstLine(), "2");
    EXPECT_EQ(form->ListBox1->entries().selectedIndex(), 0);
    for (const auto& [name, bytes] : kSources)
        EXPECT_EQ(readFile(inside("shots/" + name)), bytes) << name; // no file touched
}

TEST_F(KeyboardOnlyTest, TheInformationWindowsCommandsHaveKeysOfTheirOwn)
{
    const std::pair<Qt::Key, std::vector<std::string>> cases[] = {
        {Qt::Key_Escape, {"photo_a.jpg", "photo_b.jpg", "photo_c.jpg"}},
        {Qt::Key_End, {"photo_b.jpg", "photo_c.jpg", "photo_a.jpg"}},
        {Qt::Key_Delete, {"photo_b.jpg", "photo_c.jpg"}},
    };
    for (const auto& [key, after] : cases) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        chooseThreeFiles();
        tabTo(form->ListBox1);
        press(Qt::Key_Home);
        press(Qt::Key_Return);
        ASSERT_TRUE(form3->isVisible());
        activate(form3.get());
        QTest::keyClick(form3.get(), key);
        EXPECT_FALSE(form3->isVisible());
        EXPECT_EQ(listed(), after);
        activate(form.get());
    }
}

TEST_F(KeyboardOnlyTest, OkWithNoFolderChosenSaysSoAndKeepsTheWindowOpen)
{
    chooseThreeFiles();
    form->CopyC2->trigger();
    tabTo(form->Button2);
    press(Qt::Key_Return);
    activate(form2.get());
    // Nothing chosen yet: OK (Enter on the default button) is refused aloud.
    tabTo(form2->BitBtn1());
    press(Qt::Key_Return);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].type, platform::ScriptedMessageBoxes::Type::Message);
    EXPECT_EQ(boxes.shown()[0].text,
              "ホルダーが選択されていません。\n一覧でホルダーを選んでから OK を押してください。");
    EXPECT_TRUE(form2->isVisible());
    EXPECT_EQ(state().DestFolder, "");
    EXPECT_EQ(form->Edit1->textBytes(), "Edit1"); // nothing handed over

    // Enter in the list chooses the open folder; OK then hands it over.
    tabTo(form2->DirectoryListBox1());
    press(Qt::Key_Return);
    EXPECT_EQ(form2->ChosenFolder(), m_root + "/");
    EXPECT_TRUE(form2->isVisible());
    press(Qt::Key_Return);
    EXPECT_FALSE(form2->isVisible());
    EXPECT_EQ(state().DestFolder, m_root + "/");
    EXPECT_EQ(boxes.shown().size(), 1u);
}

} // namespace
} // namespace tarnvell::test
