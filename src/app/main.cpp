// Program start: the windows in their order, the main window shown, then the
// message loop until the main window closes.
#include "ui/ProgramWindows.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    tarnvell::ui::ProgramWindows windows;
    windows.form1().show();
    return QApplication::exec();
}
