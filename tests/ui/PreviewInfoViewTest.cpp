// File information and preview through the real windows: Form3's fields,
// Edit2, Image1 and Image2 of the main window.
#include "Form1Fixture.h"
#include "list/FileInformation.h"
#include "platform/pictures/PictureError.h"
#include "support/PictureFixtures.h"
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/WindowPlacement.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MemoField.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>

using namespace tarnvell;

namespace {

class PreviewWindows : public test::Form1Fixture {
protected:
    PreviewWindows()
        : form3([this](const std::string& command) { form->Edit2->setTextBytes(command); },
                form.get())
    {
        form->setForm3(&form3);
        state().SourceFolder = folder.folder();
    }

    test::TempFolder folder;
    ui::TForm3 form3;
};

} // namespace

TEST_F(PreviewWindows, InformationFillsForm3ClearsEdit2AndPreviewsInImage1)
{
    const std::string path =
        folder.write("写真.jpg", test::jpegBytes(test::twoColourPicture(640, 480)));
    ASSERT_EQ(form->Edit2->textBytes(), "Edit2");
    list::ShowFileInformation(form->infoView(), state(), "写真.jpg", list::ReadFileDetails(path));

    EXPECT_TRUE(form3.isVisible());
    EXPECT_EQ(form3.Memo1->firstLine(), "写真.jpg");
    EXPECT_EQ(form3.Memo5->firstLine(), "640 ピクセル");
    EXPECT_EQ(form3.Memo6->firstLine(), "480 ピクセル");
    EXPECT_EQ(form->Edit2->textBytes(), "");
    EXPECT_EQ(form->Image1->geometry(), QRect(160, 332, 220, 165));
    EXPECT_FALSE(form->Image1->pixmap().isNull());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // The exclude button hands "1" to the main window's Edit2.
    form3.Button1Click();
    EXPECT_EQ(form->Edit2->textBytes(), "1");
    EXPECT_FALSE(form3.isVisible());
}

TEST_F(PreviewWindows, FailedPreviewRestoresTheCursorAndKeepsImage1)
{
    folder.write("bad.bmp", "BM not really");
    EXPECT_THROW(list::ShowPreview(form->infoView(), state(), "bad.bmp"), platform::PictureError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form->Image1->geometry(), QRect(160, 332, 220, 180));
    EXPECT_EQ(form3.Memo5->firstLine(), "Memo5");
    EXPECT_EQ(form->Image2->size(), QSize(41, 25));
}

// Where the compositor places every window itself (Wayland), Form3 cannot be
// put beside the main window: it is docked to the main window's right edge,
// covering none of its controls; the main window widens while it is shown and
// narrows back when it closes.
TEST_F(PreviewWindows, WhereTheCompositorPlacesWindowsForm3IsDockedBesideTheControls)
{
    struct CompositorPlaces {
        CompositorPlaces() { ui::setProgramPlacesWindows(false); }
        ~CompositorPlaces() { ui::setProgramPlacesWindows(std::nullopt); }
    } compositor;
    const std::string path =
        folder.write("写真.jpg", test::jpegBytes(test::twoColourPicture(640, 480)));
    form->show();
    const int width = form->width();
    const QRect controls = form->ClientArea->geometry();

    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        list::ShowFileInformation(form->infoView(), state(), "写真.jpg",
                                  list::ReadFileDetails(path));
        QApplication::processEvents();
        ASSERT_TRUE(form3.isVisible());
        EXPECT_EQ(form3.window(), form.get());
        const QRect docked(form3.mapTo(form.get(), QPoint(0, 0)), form3.size());
        EXPECT_FALSE(docked.intersects(controls));
        EXPECT_EQ(form->ClientArea->pos(), controls.topLeft());
        EXPECT_GE(form->ClientArea->width(), controls.width());
        EXPECT_GE(form->width(), width + form3.width());
        EXPECT_EQ(form3.Memo1->firstLine(), "写真.jpg");

        // キャンセル ends the showing, as in its own window.
        form3.Button3Click();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_FALSE(form3.isVisible());
        EXPECT_EQ(form->width(), width);
    }
    // Its buttons still reach the list through Edit2.
    list::ShowFileInformation(form->infoView(), state(), "写真.jpg", list::ReadFileDetails(path));
    form3.Button1Click();
    EXPECT_EQ(form->Edit2->textBytes(), "1");
}
