// Program start: the help file, the main window, the two secondary windows
// (hidden until they are asked for), then the message loop until the main
// window closes.
#include "platform/HelpViewer.h"
#include "platform/Volumes.h"
#include "platform/widgets/MessageHelpViewer.h"
#include "platform/widgets/WidgetMessageBoxes.h"
#include "ui/Dispmsg.h"
#include "ui/Renname1.h"
#include "ui/controls/EditField.h"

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
    // The file information window, hidden until an entry's information is
    // asked for; its commands go to the main window's Edit2.
    ui::TForm3 form3([&form1](const std::string& command) { form1.Edit2->setTextBytes(command); },
                     &form1);
    form1.setForm3(&form3);

    form1.show();
    return QApplication::exec();
}
