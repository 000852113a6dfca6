// Not a check: draws the main window in copy mode with the folder window open
// beside it, on a real X server, for looking at. scripts/screenshot.sh runs it.
#include "Form1Fixture.h"
#include "ScreenshotDriver.h"
#include "platform/Volumes.h"
#include "ui/Getdir.h"

#include <QPushButton>
#include <QTest>

#include <cstdlib>

using namespace tarnvell;

class FolderScreenshot : public test::Form1Fixture {};

TEST_F(FolderScreenshot, DISABLED_FolderWindowBesideTheMainWindow)
{
    const char* target = std::getenv("TARNVELL_SCREENSHOT");
    if (!target)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT names the picture to write";
    platform::SystemVolumes volumes;
    form->move(10, 10);
    ui::TForm2 form2(*form, volumes, boxes);
    form->setForm2(&form2);
    form->show();
    form->CopyC2Click();
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_TRUE(form2.isVisible());
    form2.move(form->frameGeometry().right() + 10, 60);
    EXPECT_TRUE(test::saveScreen(target));
}
