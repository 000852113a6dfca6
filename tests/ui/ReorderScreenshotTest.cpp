// Not a check: draws the main window after files were chosen and one entry was
// dragged further down the list, on a real X server, for looking at.
// scripts/screenshot.sh drag runs it.
#include "Form1Fixture.h"
#include "ScreenshotDriver.h"
#include "doubles/ScriptedOpenFileDialog.h"
#include "support/TestEnvironment.h"
#include "ui/controls/ListBoxControl.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

using namespace tarnvell;

class ReorderScreenshot : public test::Form1Fixture {};

TEST_F(ReorderScreenshot, DISABLED_ListAfterADragDown)
{
    const char* target = std::getenv("TARNVELL_SCREENSHOT");
    if (!target)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT names the picture to write";
    test::TempFolder folder;
    std::vector<std::string> paths;
    for (const char* name : {"IMG_0101.JPG", "IMG_0102.JPG", "IMG_0103.JPG", "IMG_0104.JPG",
                             "IMG_0105.JPG", "IMG_0106.JPG"})
        paths.push_back(folder.write(name, "x"));
    platform::ScriptedOpenFileDialog dialog;
    form->setOpenDialog(dialog);
    form->move(10, 10);
    form->show();
    dialog.queueSelection(paths);
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    // IMG_0102 pressed and released on IMG_0105.
    auto centre = [this](int row) {
        return form->ListBox1->entryRect(row).center();
    };
    QTest::mousePress(form->ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, centre(1));
    QTest::mouseRelease(form->ListBox1->viewport(), Qt::LeftButton, Qt::NoModifier, centre(4));
    ASSERT_EQ(form->ListBox1->entries().item(4), "IMG_0102.JPG");
    EXPECT_TRUE(test::saveScreen(target));
}
