#include "ui/WindowPlacement.h"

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

} // namespace tarnvell::ui
