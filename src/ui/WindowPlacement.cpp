#include "ui/WindowPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tarnvell::ui {

BesidePlacement placeBeside(QRect mainFrame, QSize windowFrame, QRect screen)
{
    BesidePlacement placed{{}, mainFrame.topLeft()};
    const int width = windowFrame.width();
    const int roomRight = screen.x() + screen.width() - (mainFrame.x() + mainFrame.width());
    const int roomLeft = mainFrame.x() - screen.x();
    int left = 0;
    if (roomRight >= width) {
        left = mainFrame.x() + mainFrame.width();
    } else if (roomLeft >= width) {
        left = mainFrame.x() - width;
    } else if (screen.width() >= mainFrame.width() + width) {
        // Both fit side by side: the main window gives way on the roomier side.
        if (roomRight >= roomLeft) {
            placed.mainWindow.setX(screen.x() + screen.width() - width - mainFrame.width());
            left = placed.mainWindow.x() + mainFrame.width();
        } else {
            placed.mainWindow.setX(screen.x() + width);
            left = screen.x();
        }
    } else {
        left = roomRight >= roomLeft ? screen.x() + screen.width() - width : screen.x();
    }
    const int lowest = screen.y() + screen.height() - windowFrame.height();
    const int top = std::max(screen.y(), std::min(placed.mainWindow.y(), lowest));
    placed.window = QPoint(std::max(screen.x(), left), top);
    return placed;
}

void placeWindowBeside(QWidget& mainWindow, QWidget& window)
{
    const QScreen* screen = mainWindow.screen();
    if (screen == nullptr)
        return;
    // Before its first showing the window has no frame yet: the main window's
    // frame stands in for it.
    const QRect mainFrame = mainWindow.frameGeometry();
    const QRect mainInner = mainWindow.geometry();
    const QSize frame(mainFrame.width() - mainInner.width(), mainFrame.height() - mainInner.height());
    const BesidePlacement placed =
        placeBeside(mainFrame, window.size() + frame, screen->availableGeometry());
    if (placed.mainWindow != mainFrame.topLeft())
        mainWindow.move(placed.mainWindow);
    window.move(placed.window);
}

} // namespace tarnvell::ui
