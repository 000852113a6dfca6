#pragma once

#include "platform/Clock.h"
#include "platform/Volumes.h"
#include "ui/dialogs/MessageHelpViewer.h"
#include "ui/dialogs/QtOpenFileDialog.h"
#include "ui/dialogs/WidgetMessageBoxes.h"
#include "ui/Dispmsg.h"
#include "ui/Getdir.h"
#include "ui/HelpWindow.h"
#include "ui/Renname1.h"
#include "ui/RunSupport.h"

namespace tarnvell::ui {

// The program's windows and the services behind them, made in the order the
// program starts: the help file name and the fonts, the main window Form1 (its
// creation sets every default and centres it), then the folder window Form2
// placed beside it, then the file information window Form3, both hidden until
// they are asked for. Needs the QApplication to exist.
class ProgramWindows {
public:
    ProgramWindows();

    TForm1& form1() { return m_form1; }
    RunSupport& runSupport() { return m_runSupport; }

private:
    platform::WidgetMessageBoxes m_boxes;
    ManualHelpViewer m_help;
    platform::SystemClock m_clock;
    platform::SystemVolumes m_volumes;
    TForm1 m_form1;
    TForm2 m_form2;
    TForm3 m_form3;
    // The file selection dialog (OpenDialog1), over the main window.
    platform::QtOpenFileDialog m_openDialog1;
    // Progress, stop, results and undo around the main window's runs.
    RunSupport m_runSupport;
};

} // namespace tarnvell::ui
