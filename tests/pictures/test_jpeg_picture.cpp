/*
 * Checks that JpegPicture knows its size before decoding, picks a reduced decoding scale that fits
 * the wanted size, and decodes only once. Each test writes a generated two-colour JPEG to a
 * temporary folder and opens it from there. The scale is read after decode, which the
 * parameterised test calls first.
 */
#include "support/PictureFixtures.h"
#include "platform/pictures/JpegPicture.h"
#include "platform/pictures/PictureError.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using tarnvell::platform::JpegPicture;
using tarnvell::platform::PictureError;
using namespace tarnvell::test;

TEST(JpegPicture, SizeComesFromTheHeader)
{
    TempFolder folder;
    const JpegPicture picture(folder.write("p.jpg", jpegBytes(twoColourPicture(640, 480))));
    EXPECT_EQ(picture.size(), QSize(640, 480));
}

struct ScaleCase {
    int width;
    int height;
    QSize wanted;
    int denominator; // the smallest DCT scale still covering the wanted size
};

class JpegScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(JpegScale, DecodesOnceAtTheSmallestCoveringScale)
{
    const ScaleCase c = GetParam();
    TempFolder folder;
    JpegPicture picture(folder.write("p.jpg", jpegBytes(twoColourPicture(c.width, c.height))));
    const QImage image = picture.decode(c.wanted);
    EXPECT_EQ(picture.scaleDenominator(), c.denominator);
    // The reduced decode rarely hits the wanted size exactly: 2000 x 1500 at one eighth is about
    // 250 x 188, still to be brought to 220 x 165.
    EXPECT_EQ(image.size(), c.wanted);
    // Left half red, right half blue, at the wanted size.
    EXPECT_TRUE(closeColour(image.pixelColor(image.width() / 4, image.height() / 2), Qt::red));
    EXPECT_TRUE(closeColour(image.pixelColor(image.width() * 3 / 4, image.height() / 2), Qt::blue));
}

// For 1000 x 900, one eighth gives 125 pixels across, too few for 220, so one quarter with 250 is
// expected. For 400 x 300 even one half, 200, is too small.
INSTANTIATE_TEST_SUITE_P(Cases, JpegScale,
                         ::testing::Values(ScaleCase{2000, 1500, QSize(220, 165), 8},
                                           ScaleCase{1000, 900, QSize(220, 198), 4},
                                           ScaleCase{640, 480, QSize(220, 165), 2},
                                           ScaleCase{400, 300, QSize(220, 165), 1},
                                           ScaleCase{480, 640, QSize(135, 180), 2}));

TEST(JpegPicture, SmallerThanWantedIsDecodedWholeForTheViewerToStretch)
{
    TempFolder folder;
    JpegPicture picture(folder.write("p.jpg", jpegBytes(twoColourPicture(16, 16))));
    EXPECT_EQ(picture.decode(QSize(180, 180)).size(), QSize(16, 16));
}

TEST(JpegPicture, SecondDecodeIsRefused)
{
    TempFolder folder;
    JpegPicture picture(folder.write("p.jpg", jpegBytes(twoColourPicture(64, 64))));
    // Stands outside EXPECT_THROW, so an error in the first decode fails the test.
    picture.decode(QSize(32, 32));
    EXPECT_THROW(picture.decode(QSize(32, 32)), PictureError);
}
