// Program start: the help file, the main window, the two secondary windows
// (hidden until they are asked for), then the message loop until the main
// window closes.
#include "platform/HelpViewer.h"
#include "platform/Volumes.h"
#include "platform/widgets/MessageHelpViewer.h"
#include "platform/widgets/WidgetMessageBoxes.h"
#include "ui/Renname1.h"

#include <QApplication>
#include <QWidget>

using namespace tarnvell;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnvell"));
    platform::setHelpFile("tarnvell.hlp");
    ui::installFontSubstitutions();

    platform::WidgetMessageBoxes boxes(QStringLiteral("Tarnvell"));
    platform::MessageHelpViewer help(boxes);
    platform::SystemClock clock;

    ui::TForm1 form1(boxes, help, clock);
    // The folder window, placed beside the centred main window.
    platform::SystemVolumes volumes;
    ui::TForm2 form2(form1, volumes, boxes);
    form1.setForm2(&form2);
    // The file information window: a plain hidden window owned by the main
    // window until its own class takes its place.
    QWidget form3(&form1, Qt::Window);
    form3.setObjectName(QStringLiteral("Form3"));

    form1.show();
    return QApplication::exec();
}
