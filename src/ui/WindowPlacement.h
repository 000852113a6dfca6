#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tarnvell::ui {

// Where a secondary window opens beside the main window, both as outer frames
// on the screen's available area: to the right of the main window where it fits,
// else to its left; where neither side has room but the screen holds both side by
// side, the main window moves over just enough; on a screen too narrow for both
// the window stays at the screen's edge on the roomier side. It starts level with
// the main window's top, kept within the screen's height.
struct BesidePlacement {
    QPoint window;
    QPoint mainWindow;
};
BesidePlacement placeBeside(QRect mainFrame, QSize windowFrame, QRect screen);

// Moves a window not yet shown beside the main window on the main window's
// screen (and the main window over where it has to give way).
void placeWindowBeside(QWidget& mainWindow, QWidget& window);

} // namespace tarnvell::ui
