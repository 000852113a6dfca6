// Not a check: draws the main window with the keyboard focus on each tab stop
// whose platform look shows no focus, and with long texts in the name and
// extension fields, for looking at. Run by hand under Xvfb with a window manager:
//   TARNVELL_SCREENSHOT_DIR=build/shots QT_QPA_PLATFORM=xcb
//     build/tests/tarnvell_ui_tests --gtest_also_run_disabled_tests
//     --gtest_filter='*FocusScreenshot*'
#include "Form1Fixture.h"
#include "ScreenshotDriver.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "support/TestEnvironment.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/RadioGroup.h"
#include "ui/controls/ScrollBarControl.h"
#include "ui/controls/UpDownControl.h"

#include <QInputMethodEvent>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>

using namespace tarnvell;

class FocusScreenshot : public test::Form1Fixture {};

// The DISABLED_ prefix keeps the test out of normal runs; it needs a visible window on a screen
// that can be captured.
TEST_F(FocusScreenshot, DISABLED_EachTabStopAndLongNames)
{
    const char* dir = std::getenv("TARNVELL_SCREENSHOT_DIR");
    if (!dir)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT_DIR names the folder for the pictures";
    test::TempFolder folder;
    std::vector<std::string> paths;
    // Each file holds one byte, since only the names matter for the list in the pictures.
    for (const char* name : {"夏休み北海道旅行_01.jpg", "夏休み北海道旅行_02.jpg", "IMG_0103.JPG",
                             "gyp_jpq.jpg"})
        paths.push_back(folder.write(name, "x"));
    platform::ScriptedOpenFileDialog dialog;
    form->setOpenDialog(dialog);
    form->move(10, 10);
    form->show();
    form->activateWindow();
    // The selection must be queued before the click, because the click is what asks the dialog for
    // files.
    dialog.queueSelection(paths);
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    // Taken before copy mode is switched on: in that mode Button3 stays disabled until a
    // destination is chosen, and a disabled control cannot take the focus.
    form->Button3->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(test::saveScreen((std::string(dir) + "/focus-Button3.png").c_str()));
    // Copy mode: the browse button and the destination can take the focus.
    form->CopyC2->trigger();
    // The second value becomes part of the file name, so ListBox1 is saved as focus-ListBox1.png
    // and names must not repeat.
    const std::pair<QWidget*, const char*> stops[] = {
        {form->Button1, "Button1"}, {form->ListBox1, "ListBox1"},
        {form->RadioGroup2->button(0), "RadioGroup2"}, {form->Button2, "Button2"},
        {form->RadioButton1, "RadioButton1"}, {form->RadioGroup1->button(0), "RadioGroup1"},
        {form->UpDown1, "UpDown1"}, {form->Memo4, "Memo4"},       {form->Memo7, "Memo7"},
        {form->ScrollBar1, "ScrollBar1"}, {form->ScrollBar2, "ScrollBar2"},
        {form->Memo1, "Memo1"}};
    for (const auto& [widget, name] : stops) {
        widget->setFocus(Qt::TabFocusReason);
        const std::string target = std::string(dir) + "/focus-" + name + ".png";
        EXPECT_TRUE(test::saveScreen(target.c_str())) << name;
    }

    form->Memo1->setFocus(Qt::TabFocusReason);
    form->Memo1->selectAll();
    QTest::keyClick(form->Memo1, Qt::Key_Delete);
    // Simulated key clicks suit Latin text; the Japanese characters arrive as input method
    // commits, one per event, as a user's typing would deliver them.
    for (const QChar c : QStringLiteral("夏休み北海道旅行_day1_")) {
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        // sendEvent delivers at once and does not take ownership, so an event on the stack is
        // enough.
        QApplication::sendEvent(form->Memo1, &commit);
    }
    form->Memo3->setFocus(Qt::TabFocusReason);
    form->Memo3->selectAll();
    QTest::keyClicks(form->Memo3, "jpeg_original");
    const std::string target = std::string(dir) + "/long-names.png";
    EXPECT_TRUE(test::saveScreen(target.c_str()));
    form->Memo1->setFocus(Qt::TabFocusReason);
    // Typing left the cursor at the end of the long name; moving it to the start brings the
    // beginning into view for the second picture.
    form->Memo1->moveCursor(QTextCursor::Start);
    const std::string start = std::string(dir) + "/long-names-start.png";
    EXPECT_TRUE(test::saveScreen(start.c_str()));
}
