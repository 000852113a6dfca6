// Not a check: draws the main window with a preview and the information window
// beside it on a real X server, for looking at. scripts/screenshot.sh preview
// runs it.
#include "Form1Fixture.h"
#include "ScreenshotDriver.h"
#include "list/FileInformation.h"
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/controls/EditField.h"

#include <QApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <cstdlib>

using namespace tarnvell;

namespace {

// A landscape photo stand-in: sky, sun and two hills.
QImage landscape()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    QPainter painter(&picture);
    // The gradient ends at row 300; Qt carries its last colour on below, so the rows down to 479
    // are filled as well.
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(1, QColor(190, 220, 250));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 210, 60));
    painter.drawEllipse(QPointF(480, 110), 55, 55);
    painter.setBrush(QColor(60, 140, 60));
    // Both hills run past the lower edge (to 680 and 720 in a picture 480 high), so only their
    // upper arcs show; the darker one is painted last and lies in front.
    painter.drawEllipse(QRectF(-200, 280, 700, 400));
    painter.setBrush(QColor(40, 110, 50));
    painter.drawEllipse(QRectF(250, 320, 600, 400));
    return picture;
}

} // namespace

class PreviewScreenshot : public test::Form1Fixture {};

TEST_F(PreviewScreenshot, DISABLED_MainWindowWithPreviewAndInformationWindow)
{
    const char* target = std::getenv("TARNVELL_SCREENSHOT");
    if (!target)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT names the picture to write";
    test::TempFolder folder;
    const std::string name = "夏の丘.jpg";
    QImageWriter writer(QString::fromStdString(folder.path(name)), "jpeg");
    writer.setQuality(92);
    ASSERT_TRUE(writer.write(landscape()));
    for (const char* other : {"海辺.jpg", "山道.jpg"})
        folder.write(other, "");

    ui::TForm3 form3([this](const std::string& command) { form->Edit2->setTextBytes(command); },
                     form.get());
    form->setForm3(&form3);
    // The preview is asked for by bare file name, so the folder must be in the state before
    // ShowFileInformation runs.
    state().SourceFolder = folder.folder();
    for (const std::string& entry : {std::string("夏の丘.jpg"), std::string("海辺.jpg"), std::string("山道.jpg")})
        form->workingList().add(entry);
    form->move(10, 10);
    form->show();
    list::ShowFileInformation(form->infoView(), state(), name,
                              list::ReadFileDetails(folder.path(name)));
    // Done after both windows are up, since a frame has its real size only once shown.
    // QRect::right() is left + width - 1: a frame 500 wide at x = 10 ends at 509, which puts the
    // information window at 519, clear of the main window.
    form3.move(form->frameGeometry().right() + 10, 60);
    EXPECT_TRUE(test::saveScreen(target));
}
