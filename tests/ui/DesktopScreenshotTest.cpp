// Not checks: draw the file dialog (with Qt's Japanese texts), the help window
// and the about box on a real X server, for looking at. Run by hand under Xvfb:
//   TARNVELL_SHOT_DIR=build/shots QT_QPA_PLATFORM=xcb
//     build/tests/tarnvell_ui_tests --gtest_also_run_disabled_tests
//     --gtest_filter='*DesktopScreenshot*'
#include "doubles/RecordingHelpViewer.h"
#include "ScreenshotDriver.h"
#include "platform/HelpViewer.h"
#include "platform/Volumes.h"
#include "ui/dialogs/QtOpenFileDialog.h"
#include "ui/dialogs/WidgetMessageBoxes.h"
#include "doubles/FixedClock.h"
#include "support/TestEnvironment.h"
#include "ui/Desktop.h"
#include "ui/HelpWindow.h"
#include "ui/controls/DriveComboBox.h"
#include "ui/Getdir.h"
#include "ui/Renname1.h"

#include <QAction>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace tarnvell::test {
namespace {

// Takes the folder from TARNVELL_SHOT_DIR, or "build" if that is not set, and creates it with its
// parents, since saving a picture does not make folders.
std::string shotPath(const char* name)
{
    const char* dir = std::getenv("TARNVELL_SHOT_DIR");
    const std::string folder = dir ? dir : "build";
    QDir().mkpath(QString::fromStdString(folder));
    return folder + "/" + name;
}

// Saves the screen once the modal window is up, then closes it.
void shootModal(const std::string& path)
{
    // Has to be called before the modal window is opened, because opening it blocks the caller;
    // the timer then fires inside the modal window's own event loop. The path is captured by copy,
    // as the caller's temporary string is gone by that time. Closing the window lets the blocked
    // call return.
    QTimer::singleShot(800, [path] {
        saveScreen(path.c_str());
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

// As the program starts: the desktop prepared before any window exists, and
// the icon set.
struct PreparedDesktop {
    PreparedDesktop()
    {
        ui::prepareDesktop();
        ui::installProgramIcon();
    }
};

// The desktop is prepared in a base class because bases are built before members, and form is a
// member. The form comes last among the members since it is built from the other three, and so it
// is destroyed first.
struct DesktopWindow : PreparedDesktop {
    DesktopWindow()
        : boxes(QStringLiteral("Tarnvell")), clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))),
          form(boxes, help, clock)
    {
        form.move(0, 0);
        form.show();
    }
    platform::WidgetMessageBoxes boxes;
    platform::RecordingHelpViewer help;
    FixedClock clock;
    ui::TForm1 form;
};

// The DISABLED_ prefix keeps GoogleTest from running this in a normal run, where nobody would look
// at the picture.
TEST(DesktopScreenshot, DISABLED_JapaneseFileDialog)
{
    TempFolder files;
    for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg", "写真01.jpg", "メモ.txt"})
        files.write(name, "x");
    DesktopWindow window;
    platform::QtOpenFileDialog dialog(&window.form);
    window.form.setOpenDialog(dialog);
    QDir::setCurrent(QString::fromStdString(files.folder()));
    // Hands the dialog's show event to the form, so the picture has whatever OpenDlg1show does to
    // the dialog.
    dialog.setOnShow([&] {
        window.form.OpenDlg1show();
    });
    // Armed first: Button1Click does not return until the dialog is closed, and the timer is what
    // closes it.
    shootModal(shotPath("file-dialog.png"));
    window.form.Button1Click();
}

TEST(DesktopScreenshot, DISABLED_HelpWindow)
{
    DesktopWindow window;
    ui::ManualHelpViewer viewer;
    // Choosing a mode sets the form's help context, so the viewer is asked for the page of that
    // mode.
    window.form.CopyC2->trigger();
    viewer.showContext(window.form.helpContext());
    viewer.window()->move(120, 60);
    // Searching before the page is opened lets the page come up with the searched words marked, so
    // the picture shows the marks as well.
    viewer.window()->search(QStringLiteral("上書き"));
    viewer.window()->showPage(QStringLiteral("copy.html"));
    EXPECT_TRUE(saveScreen(shotPath("help-window.png").c_str()));
}

TEST(DesktopScreenshot, DISABLED_AboutBox)
{
    DesktopWindow window;
    // As with the file dialog, the timer must be running before the action opens the box and
    // blocks.
    shootModal(shotPath("about-box.png"));
    window.form.About3->trigger();
}

TEST(DesktopScreenshot, DISABLED_FolderWindowVolumes)
{
    // The desktop is prepared on its own here, before the windows, because this test builds its
    // own form together with the folder window.
    PreparedDesktop prepared;
    platform::WidgetMessageBoxes boxes(QStringLiteral("Tarnvell"));
    platform::RecordingHelpViewer help;
    FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    // The real volumes of the machine, not a scripted set, so the picture and the printed list
    // differ from one machine to the next.
    platform::SystemVolumes volumes;
    ui::TForm1 form(boxes, help, clock);
    ui::TForm2 form2(form, volumes, boxes);
    // The form must know the folder window before Button2Click, which is the click that uses it.
    form.setForm2(&form2);
    form.move(0, 0);
    form.show();
    form.CopyC2->trigger();
    form.Button2Click();
    form2.move(420, 40);
    // The list is opened so that its entries are in the picture. The loop below prints the same
    // entries as text, to compare with what was drawn.
    form2.DriveComboBox1()->showPopup();
    EXPECT_TRUE(saveScreen(shotPath("folder-window-volumes.png").c_str()));
    for (int i = 0; i < form2.DriveComboBox1()->count(); ++i)
        std::printf("volume: %s\n", form2.DriveComboBox1()->itemText(i).toUtf8().constData());
}

} // namespace
} // namespace tarnvell::test
