/*
 * Checks the size, row order, colours and alpha that BitmapPicture reads from BMP files written to
 * a temporary folder. The first test takes its bytes from the shared bmpBytes fixture. The others
 * use bitmap32, which builds a 32-bit file field by field through put16 and put32, so a test can
 * choose the row order and the alpha of single pixels.
 */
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

namespace {

void put16(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, uint32_t v)
{
    // The low half goes first, so the bytes are little-endian on any host: 108 becomes 6C 00 00
    // 00.
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A 32-bit bitmap with a version 4 header, masks for red, green, blue and
// alpha, and the pixels given top row first as 0xAARRGGBB; a negative height
// stores the rows top first.
std::string bitmap32(int width, const std::vector<uint32_t>& pixels, bool topDown)
{
    // The pixel count must be a multiple of the width; six pixels at width 3 give two rows.
    const int height = static_cast<int>(pixels.size()) / width;
    std::string info;
    put32(info, 108);
    put32(info, static_cast<uint32_t>(width));
    // The cast wraps, so a height of -2 is stored as FE FF FF FF, its two's complement form.
    put32(info, static_cast<uint32_t>(topDown ? -height : height));
    put16(info, 1);
    put16(info, 32);
    put32(info, 3); // bit fields
    put32(info, static_cast<uint32_t>(width * height * 4));
    put32(info, 2835);
    put32(info, 2835);
    put32(info, 0);
    put32(info, 0);
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        put32(info, mask);
    put32(info, 0x73524742); // sRGB
    // Sixty bytes are written so far; these fill the header up to the 108 declared in its first
    // field.
    info.append(48, '\0');
    std::string bytes = "BM";
    put32(bytes, static_cast<uint32_t>(14 + info.size() + pixels.size() * 4));
    put32(bytes, 0);
    // The pixels start after the 14-byte file header and the 108 bytes of info, at offset 122.
    put32(bytes, static_cast<uint32_t>(14 + info.size()));
    bytes += info;
    for (int row = 0; row < height; ++row) {
        const int source = topDown ? row : height - 1 - row;
        for (int x = 0; x < width; ++x)
            put32(bytes, pixels[static_cast<size_t>(source * width + x)]);
    }
    return bytes;
}

} // namespace

TEST(BitmapPicture, TopDownBitmapShowsUprightAtItsTrueSize)
{
    TempFolder folder;
    // Top row red, bottom row blue, opaque.
    const BitmapPicture picture(folder.write(
        "top-down.bmp", bitmap32(3, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF}, true)));
    EXPECT_EQ(picture.size(), QSize(3, 2));
    EXPECT_TRUE(closeColour(picture.image().pixelColor(1, 0), Qt::red));
    EXPECT_TRUE(closeColour(picture.image().pixelColor(1, 1), Qt::blue));
}

TEST(BitmapPicture, AlphaThatIsAllZeroMeansOpaque)
{
    TempFolder folder;
    const BitmapPicture picture(
        folder.write("no-alpha.bmp", bitmap32(2, {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF}, false)));
    const QImage& image = picture.image();
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(1, 0), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(0, 1), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 255);
}

TEST(BitmapPicture, RealAlphaIsKept)
{
    TempFolder folder;
    // The other alpha bytes are not zero, so the 0 of the second pixel is real transparency and
    // must not turn to 255.
    const BitmapPicture picture(
        folder.write("alpha.bmp", bitmap32(2, {0xFFFF0000, 0x00FF0000, 0x80FF0000, 0xFFFF0000}, false)));
    EXPECT_EQ(picture.image().pixelColor(0, 0).alpha(), 255);
    EXPECT_EQ(picture.image().pixelColor(1, 0).alpha(), 0);
}
