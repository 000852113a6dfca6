// Damaged pictures of each type are ordinary failures: a PictureError with a
// message for the error box, never a crash, a hang or a partial picture.
#include "support/MetafileWriter.h"
#include "support/PictureFixtures.h"
#include "platform/pictures/BitmapPicture.h"
#include "platform/pictures/JpegPicture.h"
#include "platform/pictures/MetafilePicture.h"
#include "platform/pictures/PictureError.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace tarnvell::platform;
using namespace tarnvell::test;

namespace {

// Chooses the loader explicitly, since the test files have no extension and some cases hand one
// type's bytes to another type's loader.
enum class Kind { Jpeg, Bmp, Wmf };

// Loads the file the way the preview does: header, then the picture.
void loadFully(Kind kind, const std::string& path)
{
    // JPEGs and metafiles need the second call because damage behind the header may only show
    // there; the bitmap cases expect their error from the constructor alone.
    switch (kind) {
    case Kind::Jpeg: {
        JpegPicture picture(path);
        picture.decode(QSize(220, 165));
        break;
    }
    case Kind::Bmp:
        BitmapPicture{path};
        break;
    case Kind::Wmf: {
        const MetafilePicture picture(path);
        picture.render(QSize(220, 165));
        break;
    }
    }
}

std::string goodJpeg()
{
    return jpegBytes(twoColourPicture(320, 240));
}

std::string goodBmp()
{
    return bmpBytes(twoColourPicture(32, 24));
}

std::string goodWmf()
{
    MetafileWriter wmf(0, 0, 1440, 1080, 1440);
    wmf.setWindowOrg(0, 0).setWindowExt(1440, 1080).solidBrush(0x0000FF).select(0);
    wmf.ellipse(100, 100, 600, 500);
    return wmf.bytes();
}

std::string randomBytes(size_t count, unsigned seed)
{
    // The standard fixes this generator's output for a given seed, so the random cases hold the
    // same bytes in every run.
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string jpegClaiming(int width, int height)
{
    std::string bytes = goodJpeg();
    // The search skips the two bytes of the start marker. Behind the frame marker come two length
    // bytes and one precision byte, so the height is at +5 and the width at +7, high byte first:
    // 65500 is stored as FF DC. The compressed data stays that of 320 x 240.
    const size_t sof = bytes.find("\xFF\xC0", 2);
    // Without this check npos + 5 would wrap round to 4 and the patch would overwrite the start of
    // the file.
    if (sof == std::string::npos)
        throw std::runtime_error("no SOF0 marker in the test JPEG");
    bytes[sof + 5] = static_cast<char>(height >> 8);
    bytes[sof + 6] = static_cast<char>(height & 0xFF);
    bytes[sof + 7] = static_cast<char>(width >> 8);
    bytes[sof + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

std::string bmpClaiming(int32_t width, int32_t height)
{
    std::string bytes = goodBmp();
    // Width and height follow the 14-byte file header and the 4-byte header size, low byte first:
    // 60000 is stored as 60 EA 00 00. The pixel data stays that of 32 x 24.
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = static_cast<char>((static_cast<uint32_t>(width) >> (8 * i)) & 0xFF);
        bytes[22 + i] = static_cast<char>((static_cast<uint32_t>(height) >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::string wmfWithRecordLength(uint32_t words)
{
    // A record's length counts 16-bit words and includes the length and function fields
    // themselves, so a real record has at least 3; a reader that stepped by a length of 0 would
    // never advance.
    std::string bytes = goodWmf();
    // The first record follows the 22-byte placeable and the 18-byte standard header.
    for (int i = 0; i < 4; ++i)
        bytes[40 + i] = static_cast<char>((words >> (8 * i)) & 0xFF);
    return bytes;
}

std::string wmfSelectingMissingObject()
{
    MetafileWriter wmf(0, 0, 1440, 1080, 1440);
    // The brush is the only object created and takes slot 0, so slot 7 is empty.
    wmf.solidBrush(0x0000FF).select(7).ellipse(0, 0, 100, 100);
    return wmf.bytes();
}

std::string wmfWithShortPolygon()
{
    MetafileWriter wmf(0, 0, 1440, 1080, 1440);
    wmf.record(0x0324, {5000, 1, 2, 3, 4}); // claims 5000 points, holds 2
    return wmf.bytes();
}

std::string withByte(std::string bytes, size_t at, char value)
{
    // The string came in by value, so the caller's copy is untouched; the index must lie inside
    // it.
    bytes[at] = value;
    return bytes;
}

struct DamagedCase {
    const char* name;
    Kind kind;
    // A function rather than a finished string, so a file is built when its case runs, not while
    // the tests are registered.
    std::function<std::string()> bytes;
};

std::string caseName(const ::testing::TestParamInfo<DamagedCase>& info)
{
    return info.param.name;
}

} // namespace

class DamagedPicture : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPicture, IsAnOrdinaryPictureError)
{
    TempFolder folder;
    // Built outside the try block, so an exception from a fixture, such as a missing frame marker,
    // cannot pass for the expected picture error.
    const std::string path = folder.write("damaged", GetParam().bytes());
    try {
        loadFully(GetParam().kind, path);
        FAIL() << "a damaged picture was loaded";
    } catch (const PictureError& error) {
        EXPECT_NE(error.message().find("読み込めません"), std::string::npos) << error.message();
    }
}

// The random JPEG and BMP cases keep a valid magic so that the loader gets past it. A claim of
// 60000 x 60000 is 3.6 billion pixels, which the small file cannot hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPicture,
    ::testing::Values(
        DamagedCase{"JpegEmpty", Kind::Jpeg, [] { return std::string(); }},
        DamagedCase{"JpegTruncated", Kind::Jpeg, [] { return truncated(goodJpeg(), goodJpeg().size() / 2); }},
        DamagedCase{"JpegHeaderOnly", Kind::Jpeg, [] { return truncated(goodJpeg(), 200); }},
        DamagedCase{"JpegWrongMagic", Kind::Jpeg, [] { return withByte(goodJpeg(), 1, 'X'); }},
        DamagedCase{"JpegIsABitmap", Kind::Jpeg, [] { return goodBmp(); }},
        DamagedCase{"JpegAbsurdSize", Kind::Jpeg, [] { return jpegClaiming(65500, 65500); }},
        DamagedCase{"JpegZeroSize", Kind::Jpeg, [] { return jpegClaiming(0, 0); }},
        DamagedCase{"JpegRandom", Kind::Jpeg, [] { return "\xFF\xD8" + randomBytes(4000, 1); }},
        DamagedCase{"BmpEmpty", Kind::Bmp, [] { return std::string(); }},
        DamagedCase{"BmpTruncated", Kind::Bmp, [] { return truncated(goodBmp(), goodBmp().size() / 2); }},
        DamagedCase{"BmpWrongMagic", Kind::Bmp, [] { return withByte(goodBmp(), 0, 'X'); }},
        DamagedCase{"BmpIsAJpeg", Kind::Bmp, [] { return goodJpeg(); }},
        DamagedCase{"BmpAbsurdSize", Kind::Bmp, [] { return bmpClaiming(0x7FFFFFFF, 0x7FFFFFFF); }},
        DamagedCase{"BmpHugeButPlausible", Kind::Bmp, [] { return bmpClaiming(60000, 60000); }},
        DamagedCase{"BmpRandom", Kind::Bmp, [] { return "BM" + randomBytes(4000, 2); }},
        DamagedCase{"WmfEmpty", Kind::Wmf, [] { return std::string(); }},
        DamagedCase{"WmfTruncated", Kind::Wmf, [] { return truncated(goodWmf(), goodWmf().size() - 8); }},
        DamagedCase{"WmfWrongMagic", Kind::Wmf, [] { return withByte(goodWmf(), 0, 'X'); }},
        DamagedCase{"WmfBadChecksum", Kind::Wmf, [] { return withByte(goodWmf(), 20, 0); }},
        DamagedCase{"WmfAbsurdRecordLength", Kind::Wmf, [] { return wmfWithRecordLength(0x7FFFFFFF); }},
        DamagedCase{"WmfRecordLengthZero", Kind::Wmf, [] { return wmfWithRecordLength(0); }},
        DamagedCase{"WmfMissingObject", Kind::Wmf, [] { return wmfSelectingMissingObject(); }},
        DamagedCase{"WmfShortPolygon", Kind::Wmf, [] { return wmfWithShortPolygon(); }},
        DamagedCase{"WmfIsAJpeg", Kind::Wmf, [] { return goodJpeg(); }},
        DamagedCase{"WmfRandom", Kind::Wmf, [] { return randomBytes(4000, 3); }}),
    caseName);

TEST(DamagedPicture, MissingFileIsAnOpenError)
{
    TempFolder folder;
    for (const Kind kind : {Kind::Jpeg, Kind::Bmp, Kind::Wmf}) {
        try {
            loadFully(kind, folder.path("missing"));
            // Unlike FAIL, this does not return, so the remaining kinds are still tried.
            ADD_FAILURE() << "a missing file was loaded";
        } catch (const PictureError& error) {
            EXPECT_NE(error.message().find("を開けません"), std::string::npos) << error.message();
        }
    }
}

TEST(DamagedPicture, TheGoodFilesOfTheTableLoad)
{
    // Most damaged cases start from these files; if one did not load undamaged, its cases would
    // pass for the wrong reason.
    TempFolder folder;
    EXPECT_NO_THROW(loadFully(Kind::Jpeg, folder.write("a", goodJpeg())));
    EXPECT_NO_THROW(loadFully(Kind::Bmp, folder.write("b", goodBmp())));
    EXPECT_NO_THROW(loadFully(Kind::Wmf, folder.write("c", goodWmf())));
}
