#include "support/PictureFixtures.h"
#include "platform/pictures/BitmapPicture.h"
#include "platform/pictures/PictureError.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using tarnvell::platform::BitmapPicture;
using namespace tarnvell::test;

TEST(BitmapPicture, ReadsSizeAndPixels)
{
    TempFolder folder;
    const BitmapPicture picture(folder.write("p.bmp", bmpBytes(twoColourPicture(16, 12))));
    EXPECT_EQ(picture.size(), QSize(16, 12));
    EXPECT_TRUE(closeColour(picture.image().pixelColor(2, 6), Qt::red));
    EXPECT_TRUE(closeColour(picture.image().pixelColor(13, 6), Qt::blue));
}
