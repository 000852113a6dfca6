// Not a check: draws the plan window 実行予定 beside the main window, and the
// notice before a run, on a real X server, for looking at.
// scripts/screenshot.sh runs it; TARNVELL_PLAN_SHOT picks the picture:
//   clean      a plan without failures
//   conflicts  a folder with a name taken outside the run, repeating numbers
//              and a renumbering, all entries shown
//   filtered   the same with 問題のあるものだけ checked
//   large      100,000 entries, scrolled to the middle
//   notice     the box a renumbering in place shows before it touches a file
#include "ScreenshotDriver.h"
#include "doubles/FixedClock.h"
#include "doubles/RecordingHelpViewer.h"
#include "support/TestEnvironment.h"

#include "ui/PlanWindow.h"
#include "ui/Renname1.h"
#include "ui/RunSupport.h"
#include "ui/dialogs/WidgetMessageBoxes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tarnvell;

namespace {

void makeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

TEST(PlanScreenshot, DISABLED_ThePlanWindowAndTheNoticeBeforeARun)
{
    const char* target = std::getenv("TARNVELL_SCREENSHOT");
    if (!target)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT names the picture to write";
    const std::string shot = std::getenv("TARNVELL_PLAN_SHOT") ? std::getenv("TARNVELL_PLAN_SHOT") : "conflicts";

    platform::setHelpFile("tarnvell.hlp");
    platform::WidgetMessageBoxes boxes(QStringLiteral("Tarnvell"));
    platform::RecordingHelpViewer help;
    test::FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    test::TempFolder stateDir{test::TempFolder::InMemory};
    test::TempFolder files;
    ui::TForm1 form(boxes, help, clock);
    ui::RunSupport support(form, boxes, QString::fromStdString(stateDir.path("journal.sqlite")));

    std::vector<std::string> chosen;
    std::string namePart = "旅行_";
    int digits = 3;
    int start = 1;
    if (shot == "clean") {
        for (const char* name : {"IMG_20240501_093012.jpg", "IMG_20240501_101544.jpg",
                                 "IMG_20240501_120301.jpg", "IMG_20240502_080015.jpg",
                                 "IMG_20240502_172233.jpg", "海辺の夕日.jpg", "DSC01234.jpg"})
            chosen.emplace_back(name);
    } else if (shot == "large") {
        for (int i = 0; i < 100000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "DSC%06d.jpg", i);
            chosen.emplace_back(name);
        }
        for (int i = 0; i < 100; ++i)
            makeFile(files.path("x_" + std::to_string(50000 + i * 7) + ".jpg"));
        namePart = "x_";
        digits = 5;
        start = 0;
    } else if (shot == "notice") {
        // 旅行_001…006 numbered again from 2: each new name is still held by
        // the next file, until the run goes through temporary names.
        for (const char* name : {"旅行_001.jpg", "旅行_002.jpg", "旅行_003.jpg", "旅行_004.jpg",
                                 "旅行_005.jpg", "旅行_006.jpg"})
            chosen.emplace_back(name);
        digits = 3;
        start = 2;
    } else {
        // One digit for thirteen files: the numbers repeat from the 11th on;
        // 旅行_7.jpg is taken by a file outside the run; 旅行_5.jpg, last in
        // the list, still has the name the 6th entry wants.
        for (const char* name : {"a_very_long_file_name_from_the_camera_of_a_friend_20240501.jpg",
                                 "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg", "h.jpg",
                                 "i.jpg", "j.jpg", "k.jpg", "l.jpg", "旅行_5.jpg"})
            chosen.emplace_back(name);
        makeFile(files.path("旅行_7.jpg"));
        digits = 1;
        start = 0;
    }
    for (const std::string& name : chosen)
        makeFile(files.path(name));

    form.move(0, 0);
    form.show();
    std::vector<std::string> paths;
    for (const std::string& name : chosen)
        paths.push_back(files.path(name));
    form.selectGivenFiles(paths);
    form.setFirstLine(core::Field::NamePart, namePart);
    form.setFirstLine(core::Field::Extension, "jpg");
    form.setFirstLine(core::Field::Digits, std::to_string(digits));
    form.setFirstLine(core::Field::StartValue, std::to_string(start));

    if (shot == "notice") {
        // The run's box, saved while it waits, then answered 戻る.
        QTimer::singleShot(300, [&] {
            EXPECT_TRUE(test::saveScreen(target));
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->escapeButton()->click();
        });
        form.N1->trigger();
        form.Button3->click();
        return;
    }
    support.planAction()->trigger();
    ui::PlanWindow* plan = support.planWindow();
    ASSERT_NE(plan, nullptr);
    if (shot == "filtered")
        plan->problemsOnly()->setChecked(true);
    if (shot == "large") {
        QApplication::processEvents(); // the view lays its rows out first
        QScrollBar* bar = plan->view()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
    }
    EXPECT_TRUE(test::saveScreen(target));
}
