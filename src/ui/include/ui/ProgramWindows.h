#pragma once

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace tarnvell::ui {

// The program's windows and the services behind them, made in the order the
// program starts: the help file name and the fonts, the main window Form1 (its
// creation sets every default and centres it). Once the main window has painted
// its first frame, the event loop sets the program's icon and makes the folder
// window Form2, placed beside the main window, and the file information window
// Form3, both hidden until they are asked for (or made then, if asked for
// sooner). Needs the QApplication to exist.
class ProgramWindows {
public:
    // Starts, on a second thread, what the start can do before the QApplication
    // exists: fontconfig reading its configuration and font caches, which the
    // main window's first text would otherwise wait for on this thread. Call
    // it once, before making the QApplication; the ProgramWindows made next
    // waits for it before any window exists.
    static void prepareBeforeApplication();

    ProgramWindows();
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // The main window, as the program's start shows it.
    QWidget& mainWindow();
    // Does now what the start leaves until the main window is up (nothing once
    // done).
    void finishStart();
    // Selects files named on the command line, as the file dialog would.
    void selectGivenFiles(const std::vector<std::string>& paths);

private:
    struct Windows;
    std::unique_ptr<Windows> m_windows;
};

} // namespace tarnvell::ui
