// Not a check: the program's windows as its start makes them (ProgramWindows),
// with the main window, the plan window 実行予定, the information window with a
// preview and the help window open at once, for looking at under a desktop's
// theme (a dark qt6ct palette), a scale factor (QT_SCALE_FACTOR=2) or a
// Wayland compositor. scripts/screenshot.sh windows runs it; on X11 the windows
// are laid out side by side, on Wayland the compositor places them (and a
// second picture, -information, shows the main window with the information
// window alone).
#include "ScreenshotDriver.h"
#include "list/FileInformation.h"
#include "support/TestEnvironment.h"
#include "ui/ProgramWindows.h"
#include "ui/Renname1.h"
#include "ui/controls/RadioGroup.h"

#include <QAction>
#include <QApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tarnvell;

namespace {

// A photo stand-in with fine detail, so that a preview enlarged from too few
// pixels shows: thin stripes beside a sky.
QImage stripedPhoto()
{
    QImage picture(2400, 1800, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 1800);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(1, QColor(190, 220, 250));
    painter.fillRect(picture.rect(), sky);
    for (int x = 1200; x < 2400; x += 12)
        painter.fillRect(x, 300, 4, 1200, QColor(30, 30, 30));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 210, 60));
    painter.setPen(QPen(Qt::black, 6));
    painter.drawEllipse(QPointF(600, 600), 300, 300);
    return picture;
}

} // namespace

TEST(ThemeScreenshot, DISABLED_MainPlanInformationAndHelpWindows)
{
    const char* target = std::getenv("TARNVELL_SCREENSHOT");
    if (!target)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT names the picture to write";
    test::TempFolder state;
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state.folder()));
    test::TempFolder folder;
    QImageWriter writer(QString::fromStdString(folder.path("写真_3.jpg")), "jpeg");
    writer.setQuality(92);
    ASSERT_TRUE(writer.write(stripedPhoto()));
    std::vector<std::string> paths;
    for (const char* name : {"写真_1.jpg", "写真_2.jpg", "写真_3.jpg", "写真_4.jpg"}) {
        if (!test::exists(folder.path(name)))
            folder.write(name, name);
        paths.push_back(folder.path(name));
    }

    ui::ProgramWindows windows;
    auto& main = dynamic_cast<ui::TForm1&>(windows.mainWindow());
    const bool placed = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (placed)
        main.move(0, 0);
    main.show();
    windows.finishStart();
    windows.selectGivenFiles(paths);
    // Renumbering in place: the plan window offers the temporary names.
    main.setFirstLine(core::Field::NamePart, "写真_");
    main.setFirstLine(core::Field::Extension, "jpg");
    main.setFirstLine(core::Field::Digits, "1");
    main.setFirstLine(core::Field::StartValue, "2");
    list::ShowFileInformation(main.infoView(), main.state(), "写真_3.jpg",
                              list::ReadFileDetails(folder.path("写真_3.jpg")));
    // Where the compositor places the windows, also the main window with the
    // information window alone, before the others open over it.
    if (!placed) {
        std::string alone = target;
        alone.insert(alone.rfind('.'), "-information");
        EXPECT_TRUE(test::saveScreen(alone.c_str()));
    }
    main.RunPlanItem->trigger();
    main.Help2->trigger();

    if (placed) {
        // Main window top left, the information window beside it, the plan
        // window under the main window and the help window in the corner left.
        QWidget* plan = nullptr;
        QWidget* help = nullptr;
        QWidget* information = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (window->objectName() == QLatin1String("PlanWindow"))
                plan = window;
            else if (window->objectName() == QLatin1String("HelpWindow"))
                help = window;
            else if (window->objectName() == QLatin1String("Form3"))
                information = window;
        }
        const QRect mainFrame = main.frameGeometry();
        const QRect screen = main.screen()->availableGeometry();
        if (information != nullptr)
            information->move(mainFrame.right() + 1, 0);
        if (plan != nullptr)
            plan->move(0, mainFrame.bottom() + 1);
        if (help != nullptr && information != nullptr && plan != nullptr) {
            const QPoint corner(plan->frameGeometry().right() + 1,
                                information->frameGeometry().bottom() + 1);
            help->setGeometry(QRect(corner, screen.bottomRight()));
        }
    }
    EXPECT_TRUE(test::saveScreen(target));
}

// The main window as the program starts it, files listed in date order and the
// ソート menu open at its shooting-time item.
TEST(ThemeScreenshot, DISABLED_MainWindowWithTheSortMenuOpen)
{
    const char* target = std::getenv("TARNVELL_SCREENSHOT");
    if (!target)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT names the picture to write";
    test::TempFolder state;
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(state.folder()));
    test::TempFolder folder;
    std::vector<std::string> paths;
    for (const char* name : {"IMG_0101.jpg", "IMG_0102.jpg", "IMG_0103.jpg", "DSC_2040.jpg"})
        paths.push_back(folder.write(name, name));

    ui::ProgramWindows windows;
    auto& main = dynamic_cast<ui::TForm1&>(windows.mainWindow());
    main.move(0, 0);
    main.show();
    windows.finishStart();
    windows.selectGivenFiles(paths);
    main.RadioGroup2->button(5)->click();
    main.menuBar()->setActiveAction(main.SortMenu->menuAction());
    main.SortMenu->setActiveAction(main.UseShootingTime);
    EXPECT_TRUE(test::saveScreen(target));
}
