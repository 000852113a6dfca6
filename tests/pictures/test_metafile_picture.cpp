#include "support/MetafileWriter.h"
#include "platform/pictures/MetafilePicture.h"
#include "platform/pictures/PictureError.h"
#include "support/TestEnvironment.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>

using tarnvell::platform::MetafilePicture;
using tarnvell::platform::PictureError;
using tarnvell::test::MetafileWriter;
using tarnvell::test::TempFolder;

namespace {

constexpr uint32_t kRed = 0x0000FF; // COLORREF: 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x008000;
constexpr uint16_t kDiagonalCross = 5;
// 日本語の文字 in the Japanese code page.
const std::string kJapaneseText = "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x95\xB6\x8E\x9A";
// ＭＳ Ｐゴシック in the Japanese code page.
const std::string kJapaneseFace = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";

// A 1 x 0.75 inch picture: a red ellipse on the left, a blue cross-hatched
// triangle on the right, a line of green Japanese text along the bottom.
std::string shapesMetafile()
{
    MetafileWriter wmf(0, 0, 1440, 1080, 1440);
    wmf.setWindowOrg(0, 0).setWindowExt(1440, 1080);
    wmf.pen(5, 0, 0).select(0); // null pen: fills only, so pixels are pure
    wmf.solidBrush(kRed).select(1);
    wmf.ellipse(100, 100, 600, 500);
    wmf.hatchedBrush(kBlue, kDiagonalCross).select(2);
    wmf.polygon({{800, 100}, {1400, 100}, {1100, 600}});
    wmf.setBkMode(1).textColor(kGreen);
    wmf.font(-200, 128, kJapaneseFace).select(3);
    wmf.textOut(100, 750, kJapaneseText);
    return wmf.bytes();
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

int countNear(const QImage& image, QRect area, QColor color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += near(image.pixelColor(x, y), color) ? 1 : 0;
    return count;
}

} // namespace

TEST(MetafilePicture, SizeComesFromThePlaceableFrameAtTheScreenDensity)
{
    TempFolder folder;
    const std::string path = folder.write("shapes.wmf", shapesMetafile());
    const MetafilePicture picture(path);
    EXPECT_EQ(picture.sizeAt(96), QSize(96, 72));
    EXPECT_EQ(picture.sizeAt(120), QSize(120, 90));
}

TEST(MetafilePicture, FrameWithoutExtentHasNoSize)
{
    TempFolder folder;
    MetafileWriter flat(100, 100, 100, 600, 1440);
    const MetafilePicture picture(folder.write("flat.wmf", flat.bytes()));
    EXPECT_EQ(picture.sizeAt(96).width(), 0);
}

TEST(MetafilePicture, RendersFilledEllipseHatchedPolygonAndJapaneseText)
{
    TempFolder folder;
    const MetafilePicture picture(folder.write("shapes.wmf", shapesMetafile()));
    const QImage image = picture.render(QSize(480, 360));
    ASSERT_EQ(image.size(), QSize(480, 360));
    if (const char* keep = std::getenv("TARNVELL_KEEP_RENDER"))
        image.save(QString::fromLocal8Bit(keep));

    // Ellipse (100,100)-(600,500) in a 1440 x 1080 window: its middle is red.
    const QRect ellipseMiddle(105, 90, 50, 40);
    EXPECT_EQ(countNear(image, ellipseMiddle, Qt::red), ellipseMiddle.width() * ellipseMiddle.height());
    // Outside the ellipse, near the frame's corner, the picture stays white.
    EXPECT_TRUE(near(image.pixelColor(5, 5), Qt::white));

    // Triangle (800,100),(1400,100),(1100,600): hatched, so blue lines with white between.
    const QRect triangleInside(350, 45, 40, 40);
    const int blue = countNear(image, triangleInside, Qt::blue);
    const int white = countNear(image, triangleInside, Qt::white);
    EXPECT_GT(blue, 100);
    EXPECT_GT(white, 100);
    // Left of the triangle there is no hatching.
    EXPECT_EQ(countNear(image, QRect(260, 150, 20, 20), Qt::blue), 0);

    // Text 200 units high from (100, 750): green glyphs in that band, none above it.
    const QRect textBand(33, 250, 400, 80);
    EXPECT_GT(countNear(image, textBand, QColor(0, 128, 0)), 200);
    EXPECT_EQ(countNear(image, QRect(33, 200, 400, 30), QColor(0, 128, 0)), 0);
}
