#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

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

// Where a window that need not stand level with the main window goes when
// neither side of the main window has room for it: under the main window, its
// height cut to the room there (outer frames). With less than minimumHeight
// under it the main window moves up just enough for the whole window, as far as
// the screen allows. None when there is room beside, or when the screen's
// height cannot hold the main window and minimumHeight under it.
struct UnderPlacement {
    QRect window;
    QPoint mainWindow;
    bool operator==(const UnderPlacement&) const = default;
};
std::optional<UnderPlacement> placeUnder(QRect mainFrame, QSize windowFrame, QRect screen, int minimumHeight);

// Whether the program may place its windows: not under a Wayland compositor,
// which places every window itself and ignores where a program asks for it.
// Tests fix the answer with the setter; nullopt goes back to asking Qt.
bool programPlacesWindows();
void setProgramPlacesWindows(std::optional<bool> places);

// Moves a window not yet shown beside the main window on the main window's
// screen (and the main window over where it has to give way).
void placeWindowBeside(QWidget& mainWindow, QWidget& window);
// Beside the main window where a side has room, else under it where
// minimumHeight fits, else as placeWindowBeside.
void placeWindowNear(QWidget& mainWindow, QWidget& window, int minimumHeight);

} // namespace tarnvell::ui
