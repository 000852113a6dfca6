/*
 * Works out where a second window goes next to the main window, and moves both there. placeBeside
 * and placeUnder are plain arithmetic on outer frames and touch no widget. placeWindowBeside and
 * placeWindowNear read the real geometry, add the frame's thickness, call them and apply the
 * result. Whether the platform lets a program place windows is answered separately; the placing
 * functions do not ask it themselves.
 */
#include "ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tarnvell::ui {

namespace {

// The thickness of the window manager's frame, taken from the main window's:
// before its first showing a window has no frame of its own yet.
QSize frameAround(const QWidget& mainWindow)
{
    const QRect outer = mainWindow.frameGeometry();
    const QRect inner = mainWindow.geometry();
    return {outer.width() - inner.width(), outer.height() - inner.height()};
}

std::optional<bool> g_programPlacesWindows;

} // namespace

bool programPlacesWindows()
{
    // Tests whether an answer is held, not what it is: a held false is returned as false.
    if (g_programPlacesWindows)
        return *g_programPlacesWindows;
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void setProgramPlacesWindows(std::optional<bool> places)
{
    g_programPlacesWindows = places;
}

BesidePlacement placeBeside(QRect mainFrame, QSize windowFrame, QRect screen)
{
    BesidePlacement placed{{}, mainFrame.topLeft()};
    const int width = windowFrame.width();
    // x() + width() is the first column past the frame; QRect::right() would be one less.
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
            // On a screen 1000 wide from 0, with the main window at 150 and 500 wide and a window
            // of 400, the room is 350 right and 150 left. The main window moves to 1000 - 400 -
            // 500 = 100 and the other starts at 600.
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
    // The screen's top is applied last, so a window taller than the screen loses its bottom and
    // keeps its title bar in reach.
    const int top = std::max(screen.y(), std::min(placed.mainWindow.y(), lowest));
    // In the last case above a window wider than the screen can get a left edge before the
    // screen's; this brings it back.
    placed.window = QPoint(std::max(screen.x(), left), top);
    return placed;
}

void placeWindowBeside(QWidget& mainWindow, QWidget& window)
{
    const QScreen* screen = mainWindow.screen();
    if (screen == nullptr)
        return;
    const QRect mainFrame = mainWindow.frameGeometry();
    const QSize frame = frameAround(mainWindow);
    // size() leaves out the frame while placeBeside expects it. move() takes the frame's corner,
    // so the results need no correction.
    const BesidePlacement placed =
        placeBeside(mainFrame, window.size() + frame, screen->availableGeometry());
    if (placed.mainWindow != mainFrame.topLeft())
        mainWindow.move(placed.mainWindow);
    window.move(placed.window);
}

std::optional<UnderPlacement> placeUnder(QRect mainFrame, QSize windowFrame, QRect screen, int minimumHeight)
{
    const int roomRight = screen.x() + screen.width() - (mainFrame.x() + mainFrame.width());
    const int roomLeft = mainFrame.x() - screen.x();
    if (roomRight >= windowFrame.width() || roomLeft >= windowFrame.width())
        return std::nullopt;
    const int screenBottom = screen.y() + screen.height();
    QPoint mainWindow = mainFrame.topLeft();
    if (screenBottom - (mainFrame.y() + mainFrame.height()) < minimumHeight) {
        // With a screen 1000 high from 0, the main window at 500 and 400 high, a minimum of 200
        // and a window of 500, only 100 is free below. The height becomes min(500, 600) = 500 and
        // the main window moves up to 100. The second bound keeps it from passing the screen's
        // top.
        const int height = std::min(windowFrame.height(), screen.height() - mainFrame.height());
        if (height < minimumHeight)
            return std::nullopt;
        mainWindow.setY(screenBottom - mainFrame.height() - height);
    }
    const int top = mainWindow.y() + mainFrame.height();
    // Cut to the screen first, so that the upper bound of the clamp below is not less than its
    // lower one.
    const int width = std::min(windowFrame.width(), screen.width());
    const int left = std::clamp(mainFrame.x(), screen.x(), screen.x() + screen.width() - width);
    return UnderPlacement{QRect(left, top, width, std::min(windowFrame.height(), screenBottom - top)),
                          mainWindow};
}

void placeWindowNear(QWidget& mainWindow, QWidget& window, int minimumHeight)
{
    const QScreen* screen = mainWindow.screen();
    if (screen == nullptr)
        return;
    const QRect mainFrame = mainWindow.frameGeometry();
    const QSize frame = frameAround(mainWindow);
    // minimumHeight is meant without the frame, so the frame is added for a comparison of outer
    // heights.
    const std::optional<UnderPlacement> under =
        placeUnder(mainFrame, window.size() + frame, screen->availableGeometry(), minimumHeight + frame.height());
    if (!under) {
        placeWindowBeside(mainWindow, window);
        return;
    }
    if (under->mainWindow != mainFrame.topLeft())
        mainWindow.move(under->mainWindow);
    // resize() takes the size inside the frame; with the outer size the window would reach past
    // its place by the frame's thickness.
    window.resize(under->window.size() - frame);
    window.move(under->window.topLeft());
}

} // namespace tarnvell::ui
