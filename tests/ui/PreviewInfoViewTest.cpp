// File information and preview through the real windows: Form3's fields,
// Edit2, Image1 and Image2 of the main window.
#include "Form1Fixture.h"
#include "list/FileInformation.h"
#include "platform/pictures/PictureError.h"
#include "support/PictureFixtures.h"
#include "support/TestEnvironment.h"
#include "ui/Dispmsg.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MemoField.h"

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
