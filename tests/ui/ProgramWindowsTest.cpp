// The program's start as ProgramWindows makes it: what waits until the main
// window is up, and that nothing the user can reach waits for it.
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/ProgramWindows.h"
#include "ui/Renname1.h"

#include <QAction>
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace tarnvell::test {
namespace {

// The program's windows with their journal in a folder of the test's own.
class ProgramWindowsTest : public ::testing::Test {
protected:
    ProgramWindowsTest() : m_state(qgetenv("XDG_STATE_HOME"))
    {
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(m_folder.folder() + "state"));
        QApplication::setWindowIcon(QIcon());
    }
    ~ProgramWindowsTest() override { qputenv("XDG_STATE_HOME", m_state); }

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
