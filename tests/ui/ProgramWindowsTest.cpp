// The program's start as ProgramWindows makes it: what waits until the main
// window is up, and that nothing the user can reach waits for it.
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/HelpWindow.h"
#include "ui/ProgramWindows.h"
#include "ui/Renname1.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace tarnvell::test {
namespace {

// The program's windows with their journal in a folder of the test's own.
class ProgramWindowsTest : public ::testing::Test {
protected:
    ProgramWindowsTest() : m_state(qgetenv("XDG_STATE_HOME")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(m_folder.folder() + "state"));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_folder.folder() + "config"));
        QApplication::setWindowIcon(QIcon());
    }
    ~ProgramWindowsTest() override
    {
        qputenv("XDG_STATE_HOME", m_state);
        qputenv("XDG_CONFIG_HOME", m_config);
    }

    static QWidget* window(const QString& name)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == name)
                return window;
        }
        return nullptr;
    }
    static QWidget* folderWindow() { return window(QStringLiteral("Form2")); }
    static QWidget* informationWindow() { return window(QStringLiteral("Form3")); }

private:
    TempFolder m_folder;
    QByteArray m_state;
    QByteArray m_config;
};

TEST_F(ProgramWindowsTest, TheIconAndTheHiddenWindowsComeRightAfterTheMainWindowsFirstFrame)
{
    ui::ProgramWindows windows;
    QWidget& main = windows.mainWindow();
    EXPECT_EQ(folderWindow(), nullptr);
    EXPECT_EQ(informationWindow(), nullptr);
    EXPECT_TRUE(QApplication::windowIcon().isNull());

    main.show();
    while (folderWindow() == nullptr)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(main.windowHandle()->isExposed());
    EXPECT_FALSE(folderWindow()->isVisible());
    ASSERT_NE(informationWindow(), nullptr);
    EXPECT_FALSE(informationWindow()->isVisible());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}

TEST_F(ProgramWindowsTest, FileDetailsAskedForBeforeTheFirstFrameMakeTheInformationWindowThen)
{
    ui::ProgramWindows windows;
    auto& main = dynamic_cast<ui::TForm1&>(windows.mainWindow());
    EXPECT_NO_THROW(main.infoView());
    ASSERT_NE(informationWindow(), nullptr);
    EXPECT_EQ(main.form3(), informationWindow());
}

TEST_F(ProgramWindowsTest, TheFolderButtonBeforeTheFirstFrameMakesTheFolderWindowThen)
{
    ui::ProgramWindows windows;
    auto& main = dynamic_cast<ui::TForm1&>(windows.mainWindow());
    main.Button2Click();
    ASSERT_NE(folderWindow(), nullptr);
    EXPECT_TRUE(folderWindow()->isVisible());
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    folderWindow()->close();
    // Once made, it is the one window for the rest of the run.
    QWidget* made = folderWindow();
    windows.finishStart();
    main.show();
    QApplication::processEvents();
    EXPECT_EQ(folderWindow(), made);
}

TEST_F(ProgramWindowsTest, ExitWithTheHelpWindowOpenEndsTheEventLoop)
{
    ui::ProgramWindows windows;
    auto& main = dynamic_cast<ui::TForm1&>(windows.mainWindow());
    main.show();
    windows.finishStart();
    main.Help2->trigger();
    QWidget* help = window(QStringLiteral("HelpWindow"));
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());

    // 終了 from inside the loop; should the loop go on, a guard ends it so
    // that the test fails instead of hanging.
    bool endedByExit = true;
    QTimer::singleShot(0, &main, [&main] { main.Exit2->trigger(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&endedByExit] {
        endedByExit = false;
        QApplication::exit(1);
    });
    guard.start(20000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(endedByExit);
    EXPECT_FALSE(main.isVisible());
}

// The help window stands whole on the screen, frame included, however small
// the screen; its list of pages shows every title whole.
TEST_F(ProgramWindowsTest, TheHelpWindowOpensWholeOnTheScreenWithWholeEntries)
{
    ui::ProgramWindows windows;
    auto& main = dynamic_cast<ui::TForm1&>(windows.mainWindow());
    main.show();
    main.Help2->trigger();
    auto* help = dynamic_cast<ui::HelpWindow*>(window(QStringLiteral("HelpWindow")));
    ASSERT_NE(help, nullptr);
    const QRect room = help->screen()->availableGeometry();
    // Placed by its frame's top-left corner, with room for borders and a title bar.
    const QRect outer(help->pos(), help->size() + QSize(16, 48));
    EXPECT_TRUE(room.contains(outer)) << outer.bottom() << " " << room.bottom();
    QListWidget* pages = help->pageList();
    ASSERT_GT(pages->count(), 10);
    for (int row = 0; row < pages->count(); ++row) {
        QListWidgetItem* page = pages->item(row);
        const int needed = pages->fontMetrics().horizontalAdvance(page->text());
        EXPECT_LE(pages->visualItemRect(page).left() + needed, pages->viewport()->width())
            << page->text().toStdString();
    }
    help->close();
}

TEST_F(ProgramWindowsTest, TheProgramEndsCleanlyWithTheThumbnailWindowOpenOverFiles)
{
    TempFolder files;
    const std::vector<std::string> paths = {files.write("a.txt", "a"), files.write("b.txt", "b")};
    {
        ui::ProgramWindows windows;
        auto& main = dynamic_cast<ui::TForm1&>(windows.mainWindow());
        main.show();
        windows.selectGivenFiles(paths);
        main.ThumbnailsItem->trigger();
        QWidget* thumbnails = window(QStringLiteral("ThumbnailWindow"));
        ASSERT_NE(thumbnails, nullptr);
        EXPECT_TRUE(thumbnails->isVisible());
        QApplication::processEvents();
    }
    // Gone with the windows that it shows and reorders.
    EXPECT_EQ(window(QStringLiteral("ThumbnailWindow")), nullptr);
}

} // namespace
} // namespace tarnvell::test
