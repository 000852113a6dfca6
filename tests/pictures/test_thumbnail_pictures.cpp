// The thumbnail maker over every kind of picture a camera or phone writes:
// each drawn upright at the size asked, from the cheapest source that is sharp
// enough (the EXIF thumbnail, a HEIF file's thumbnail image, a raw file's
// preview), and every file that cannot be drawn a plain tile at once.
#include "doubles/PhotoFiles.h"
#include "platform/pictures/Orientation.h"
#include "platform/pictures/Thumbnails.h"
#include "support/MetafileWriter.h"
#include "support/PictureFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <cstdio>
#include <fcntl.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnvell::platform;
using namespace tarnvell::test;

namespace {

QImage solid(QSize size, QColor colour)
{
    // A new QImage of a given size holds uninitialised pixels, so the fill is what makes its
    // content defined.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

QColor centreOf(const QImage& picture)
{
    // The middle pixel lies farthest from the borders, where scaling and JPEG blur could mix in
    // another colour.
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Upright: red top left, green top right, blue bottom left, yellow bottom right.
QImage quadrants(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    // Integer halves: with an odd side the extra column goes to the right half and the extra row
    // to the bottom half. The tests here pass even sides, so their quarters are equal.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixelColor(x, y, y < h ? (x < w ? Qt::red : Qt::green) : (x < w ? Qt::blue : Qt::yellow));
    return picture;
}

// Samples the middle of each quarter, well away from the seams that scaling blurs. At 128 x 85 the
// points are (32, 21), (96, 21), (32, 63) and (96, 63). The four colours differ, so a turn or
// mirroring moves at least two of them and is noticed.
void expectUprightQuadrants(const QImage& picture)
{
    // A failed ASSERT returns from this helper alone; the calling test carries on with its next
    // step.
    ASSERT_FALSE(picture.isNull());
    const int w = picture.width();
    const int h = picture.height();
    EXPECT_TRUE(closeColour(picture.pixelColor(w / 4, h / 4), Qt::red));
    EXPECT_TRUE(closeColour(picture.pixelColor(3 * w / 4, h / 4), Qt::green));
    EXPECT_TRUE(closeColour(picture.pixelColor(w / 4, 3 * h / 4), Qt::blue));
    EXPECT_TRUE(closeColour(picture.pixelColor(3 * w / 4, 3 * h / 4), Qt::yellow));
}

// The stored picture a camera writes with this orientation for the upright one.
QImage storedFor(const QImage& upright, int orientation)
{
    // uprightImage undoes an orientation, so the stored form is made by undoing the opposite one.
    // The quarter turns 6 and 8 are each other's opposite; the mirrorings and the half turn are
    // their own. For 6, the upright picture is passed through 8, and undoing 6 later brings it
    // back.
    const int inverse = orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
    return uprightImage(upright, inverse);
}

// Encodes in memory through the Qt writer for the named format. A failed write is reported without
// ending the test, and whatever bytes were written are still returned.
QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(picture)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// --- A minimal DNG: IFD0 the JPEG preview, its SubIFD a small CFA raw image --

void put16(std::string& out, uint32_t value)
{
    // The low byte goes first, as the "II" mark in the file header promises. Bits above the
    // sixteenth are dropped, which put32 avoids by splitting its value beforehand.
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value)
{
    // The low half comes first as well: 32803 (0x8023) becomes the bytes 23 80 00 00.
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// One directory entry, 12 bytes in the file: two shorts and two longs. Offsets count from the
// start of the file.
struct TiffEntry {
    uint16_t tag;
    uint16_t type; // 1 byte, 2 ascii, 3 short, 4 long
    uint32_t count;
    uint32_t value; // the value itself when it fits, else its offset
};

// Appends one directory of 2 + 12 x entries + 4 bytes, a size the offsets in dngWithPreview rely
// on. The entries are written in the order given, and TIFF wants them ascending by tag, so a new
// one has to be put in its place by the caller.
void directory(std::string& out, const std::vector<TiffEntry>& entries, uint32_t next = 0)
{
    put16(out, static_cast<uint32_t>(entries.size()));
    for (const TiffEntry& e : entries) {
        put16(out, e.tag);
        put16(out, e.type);
        put32(out, e.count);
        // A lone short fills the first two bytes of the value field and the rest is padding: 7 is
        // written as 07 00 00 00. Two shorts packed into one value, such as 0x00020002, take the
        // other branch, and so do offsets.
        if (e.type == 3 && e.count == 1) {
            put16(out, e.value);
            put16(out, 0);
        } else {
            put32(out, e.value);
        }
    }
    // Zero ends the chain of directories. Both directories below end with it, because the raw one
    // is reached through the SubIFD tag 0x014A of the first and not as its successor.
    put32(out, next);
}

// Works out where each part will lie before writing anything, since the directories come first and
// point forward to data of later parts. The parts must then be appended in the order of the
// offsets: header, first directory, raw directory, bits, model, preview, raw samples.
std::string dngWithPreview(const QByteArray& previewJpeg, QSize previewSize, int orientation)
{
    constexpr uint32_t kRawSide = 32;
    const uint32_t ifd0 = 8;
    // The two entry counts must equal the number of entries listed below, or the offsets after
    // them are wrong. With 16 and 11 entries the raw directory starts at 8 + 2 + 192 + 4 = 206 and
    // the data at 206 + 2 + 132 + 4 = 344.
    const uint32_t ifd0Entries = 16;
    const uint32_t rawIfd = ifd0 + 2 + ifd0Entries * 12 + 4;
    const uint32_t rawEntries = 11;
    const uint32_t data = rawIfd + 2 + rawEntries * 12 + 4;
    const uint32_t bits = data; // 8, 8, 8
    // Three shorts take 6 bytes, so the model name is at 350, the preview at 364 and the raw
    // samples right behind the preview.
    const uint32_t model = bits + 6; // "Tarnvell Test\0" (14 bytes)
    const uint32_t preview = model + 14;
    const uint32_t raw = preview + static_cast<uint32_t>(previewJpeg.size());
    // The explicit length keeps the zero byte, at which a string made from the bare literal would
    // stop.
    std::string out("II*\0", 4);
    put32(out, ifd0);
    directory(out, {
                       {0x00FE, 4, 1, 1}, // a reduced-resolution image
                       {0x0100, 4, 1, static_cast<uint32_t>(previewSize.width())},
                       {0x0101, 4, 1, static_cast<uint32_t>(previewSize.height())},
                       {0x0102, 3, 3, bits},
                       {0x0103, 3, 1, 7}, // JPEG
                       {0x0106, 3, 1, 6}, // YCbCr
                       {0x010F, 2, 4, 0x00726154}, // "Tar"
                       {0x0110, 2, 14, model},
                       {0x0111, 4, 1, preview},
                       {0x0112, 3, 1, static_cast<uint32_t>(orientation)},
                       {0x0115, 3, 1, 3},
                       {0x0116, 4, 1, static_cast<uint32_t>(previewSize.height())},
                       {0x0117, 4, 1, static_cast<uint32_t>(previewJpeg.size())},
                       {0x014A, 4, 1, rawIfd},
                       {0xC612, 1, 4, 0x00000401}, // DNGVersion 1.4.0.0
                       {0xC614, 2, 14, model},
                   });
    // The raw image the preview stands for: one uncompressed strip of 32 x 32 samples of 16 bits,
    // 2048 bytes in all.
    directory(out, {
                       {0x00FE, 4, 1, 0},
                       {0x0100, 4, 1, kRawSide},
                       {0x0101, 4, 1, kRawSide},
                       {0x0102, 3, 1, 16},
                       {0x0103, 3, 1, 1},
                       {0x0106, 3, 1, 32803}, // colour filter array
                       {0x0111, 4, 1, raw},
                       {0x0115, 3, 1, 1},
                       {0x0116, 4, 1, kRawSide},
                       {0x0117, 4, 1, kRawSide * kRawSide * 2},
                       {0x828D, 3, 2, 0x00020002}, // a 2 x 2 pattern
                   });
    // The CFA pattern tag (0x828E) is left out: LibRaw takes RGGB.
    out += std::string("\x08\x00\x08\x00\x08\x00", 6);
    // The length of 14 includes the terminating zero, which the count in the model tag includes
    // too.
    out += std::string("Tarnvell Test\0", 14);
    out += previewJpeg.toStdString();
    // The samples are all 0x1010, so developing them could give no four-coloured picture. If the
    // quadrants appear in a thumbnail, they came from the preview.
    out += std::string(kRawSide * kRawSide * 2, '\x10');
    return out;
}

// --- HEIC through libheif's encoder -------------------------------------------

heif_image* heifImage(const QImage& picture)
{
    // Copies the picture into a new libheif image, which the caller has to release. The result is
    // null when libheif cannot create one.
    heif_image* image = nullptr;
    if (heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &image).code != heif_error_Ok)
        return nullptr;
    // The plane must be added before its address and stride can be asked for. Its width is given
    // in pixels, though one pixel takes three bytes here.
    heif_image_add_plane(image, heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Three bytes a pixel in the order red, green, blue, which is how the interleaved RGB plane
    // stores them.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Rows are copied singly because both sides may pad them differently. QImage aligns rows to
    // four bytes, so 85 pixels would use 255 bytes of 256, while libheif reports its own stride.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + static_cast<ptrdiff_t>(y) * stride, rgb.constScanLine(y),
                    static_cast<size_t>(rgb.width()) * 3);
    return image;
}

// A HEIC file of the photo and, when thumbnail is not null, a thumbnail image
// of it fitted in a box of thumbnailEdge. False when libheif has no HEVC encoder.
bool writeHeic(const std::string& path, const QImage& photo, const QImage& thumbnail, int thumbnailEdge)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    // Becomes true once the photo is encoded and stays so only if the thumbnail, where one is
    // given, and the writing of the file succeed too.
    bool written = false;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_image* primary = heifImage(photo);
        heif_image_handle* handle = nullptr;
        written = primary
            && heif_context_encode_image(context, primary, encoder, nullptr, &handle).code == heif_error_Ok;
        // The thumbnail is attached to the photo through the photo's handle, so the photo must
        // have been encoded first.
        if (written && !thumbnail.isNull()) {
            heif_image* small = heifImage(thumbnail);
            heif_image_handle* thumbnailHandle = nullptr;
            // libheif scales the image into the box itself, keeping its shape: 640 x 480 with an
            // edge of 160 is stored as 160 x 120.
            written = heif_context_encode_thumbnail(context, small, handle, encoder, nullptr, thumbnailEdge,
                                                    &thumbnailHandle).code == heif_error_Ok;
            heif_image_handle_release(thumbnailHandle);
            heif_image_release(small);
        }
        // The context gathers the encoded images in memory; the file comes into being here, and
        // not at all after a failed step.
        written = written && heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
        heif_image_handle_release(handle);
        heif_image_release(primary);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return written;
}

// GoogleTest builds a new fixture object for each test, so the tests do not share a folder and may
// reuse file names such as a.jpg.
class ThumbnailPictures : public ::testing::Test {
protected:
    TempFolder dir;

    std::string file(const std::string& name, const QByteArray& bytes) const
    {
        return dir.write(name, bytes.toStdString());
    }
};

TEST_F(ThumbnailPictures, EveryPictureFormatIsDrawnFittingTheEdgeWithItsTypeLabel)
{
    const QImage picture = twoColourPicture(400, 200);
    // A 2 x 1 GIF (Qt writes none): red, then blue.
    const QByteArray gif("GIF89a\x02\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\xFF"
                         "\x2C\x00\x00\x00\x00\x02\x00\x01\x00\x00\x02\x02\x44\x0A\x00\x3B",
                         35);
    // Red on the left, blue on the right (colours as 0x00BBGGRR), no outline.
    const QByteArray wmf = QByteArray::fromStdString(MetafileWriter(0, 0, 2000, 1000, 1000)
                                                         .setWindowOrg(0, 0)
                                                         .setWindowExt(2000, 1000)
                                                         .pen(5, 0, 0)
                                                         .select(0)
                                                         .solidBrush(0x0000FF)
                                                         .select(1)
                                                         .rectangle(0, 0, 1000, 1000)
                                                         .solidBrush(0xFF0000)
                                                         .select(2)
                                                         .rectangle(1000, 0, 2000, 1000)
                                                         .bytes());
    // One picture with what its thumbnail must be. The GIF is expected at its own 2 x 1, as a
    // picture smaller than the edge is not enlarged.
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* label;
        QSize size; // at an edge of 100
    };
    for (const Case& c : {Case{"a.jpg", cameraJpeg(picture, 1, QSize()), "JPEG", QSize(100, 50)},
                          Case{"a.png", encoded(picture, "png"), "PNG", QSize(100, 50)},
                          Case{"a.webp", encoded(picture, "webp"), "WEBP", QSize(100, 50)},
                          Case{"a.tif", encoded(picture, "tiff"), "TIFF", QSize(100, 50)},
                          Case{"a.bmp", encoded(picture, "bmp"), "BMP", QSize(100, 50)},
                          Case{"a.gif", gif, "GIF", QSize(2, 1)},
                          Case{"a.wmf", wmf, "WMF", QSize(100, 50)},
                          // Named wrongly: the contents count.
                          Case{"png-named.jpg", encoded(picture, "png"), "PNG", QSize(100, 50)}}) {
        SCOPED_TRACE(c.name);
        const Thumbnail thumbnail = makeThumbnail(file(c.name, c.bytes), 100, "");
        EXPECT_EQ(thumbnail.typeLabel, c.label);
        // The size must hold before pixels are read at positions derived from it.
        ASSERT_EQ(thumbnail.image.size(), c.size);
        // Points a quarter and three quarters across lie in the red and the blue half: (25, 25)
        // and (75, 25) at 100 x 50. Even the 2 x 1 GIF works, with columns 0 and 1 of row 0.
        const int middle = c.size.height() / 2;
        EXPECT_TRUE(closeColour(thumbnail.image.pixelColor(c.size.width() / 4, middle), Qt::red));
        EXPECT_TRUE(closeColour(thumbnail.image.pixelColor(c.size.width() * 3 / 4, middle), Qt::blue));
    }
}

TEST_F(ThumbnailPictures, AFileThatIsNoPictureIsAPlainTileNamedByItsExtension)
{
    // With no picture found in the contents, the label is the extension in capitals, except that
    // jpg reads JPEG. A name without an extension gives an empty label.
    for (const auto& [name, label] : {std::pair{"notes.txt", "TXT"}, {"empty.jpg", "JPEG"},
                                      {"text.heic", "HEIC"}, {"text.CR2", "CR2"}, {"noextension", ""}}) {
        SCOPED_TRACE(name);
        // The name is a plain character pointer, so one side is turned into a std::string to
        // compare the text and not the addresses.
        const Thumbnail thumbnail = makeThumbnail(dir.write(name, name == std::string("empty.jpg") ? "" : "some text"), 128, "");
        EXPECT_TRUE(thumbnail.image.isNull());
        EXPECT_EQ(thumbnail.typeLabel, label);
    }
}

TEST_F(ThumbnailPictures, APhotoStandsUprightFromItsExifThumbnailAndFromItsOwnData)
{
    const QImage upright = quadrants(QSize(480, 320));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QImage stored = storedFor(upright, orientation);
        // The thumbnail is stored turned the same way as the photo. For the orientations 5 to 8,
        // which swap the sides, 160 x 120 is therefore stored as 120 x 160.
        const QSize thumbnailSize = uprightSize(QSize(160, 120), orientation);
        const std::string path = file("o" + std::to_string(orientation) + ".jpg",
                                      cameraJpeg(stored, orientation, thumbnailSize));
        // 128 is covered by the 160 x 107 of the thumbnail; 256 is not.
        for (const auto& [edge, size] : {std::pair{128, QSize(128, 85)}, {256, QSize(256, 171)}}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) + ", edge " + std::to_string(edge));
            const Thumbnail thumbnail = makeThumbnail(path, edge, "");
            // The short side is rounded to the nearest pixel: 128 x 320 / 480 = 85.33 gives 85,
            // and 256 x 320 / 480 = 170.67 gives 171.
            EXPECT_EQ(thumbnail.image.size(), size);
            expectUprightQuadrants(thumbnail.image);
        }
    }
}

TEST_F(ThumbnailPictures, TheExifThumbnailServesWhereItIsLargeEnoughAndItsBarsAreCutOff)
{
    // The thumbnail is green so it shows where it is used; a camera's is black
    // between the bars, the picture between them.
    const std::string path = file("a.jpg", cameraJpeg(solid(QSize(1200, 800), Qt::red), 1, QSize(160, 120), 90,
                                                      QColor(Qt::green)));
    // The centre's colour tells the source: green comes from the EXIF thumbnail, red from the
    // photo itself.
    const Thumbnail small = makeThumbnail(path, 128, "");
    EXPECT_EQ(small.image.size(), QSize(128, 85));
    EXPECT_TRUE(closeColour(centreOf(small.image), Qt::green));
    const Thumbnail large = makeThumbnail(path, 256, "");
    EXPECT_EQ(large.image.size(), QSize(256, 171));
    EXPECT_TRUE(closeColour(centreOf(large.image), Qt::red));

    // A camera's own letterboxed thumbnail: the bars are cut off, no black edge.
    const std::string camera = file("b.jpg", cameraJpeg(solid(QSize(1200, 800), Qt::red), 1, QSize(160, 120)));
    const Thumbnail cut = makeThumbnail(camera, 128, "");
    ASSERT_EQ(cut.image.size(), QSize(128, 85));
    // The top row, the bottom row and the centre. A 3:2 picture fills about 107 of the thumbnail's
    // 120 rows, so a bar left standing would show as black at row 0 or 84.
    for (const QPoint at : {QPoint(64, 0), QPoint(64, 84), QPoint(64, 42)})
        EXPECT_TRUE(closeColour(cut.image.pixelColor(at), Qt::red)) << at.y();

    // A thumbnail of another shape than the photo (left from before a crop) is
    // not this photo's: the photo itself is drawn.
    const std::string cropped = file("c.jpg", cameraJpeg(solid(QSize(1200, 400), Qt::red), 1, QSize(160, 160), 90,
                                                         QColor(Qt::green)));
    EXPECT_TRUE(closeColour(centreOf(makeThumbnail(cropped, 128, "").image), Qt::red));
}

TEST_F(ThumbnailPictures, AHeicPhotoIsDrawnFromItsThumbnailImageWhenThatIsLargeEnough)
{
    const std::string path = dir.path("phone.heic");
    // A red photo with a green thumbnail image, so the colour again tells which was decoded. The
    // stored thumbnail is 160 x 120: enough for the 128 x 96 asked first, too small for 256 x 192.
    if (!writeHeic(path, solid(QSize(640, 480), Qt::red), solid(QSize(640, 480), Qt::green), 160))
        GTEST_SKIP() << "libheif has no HEVC encoder here";
    const Thumbnail small = makeThumbnail(path, 128, "");
    EXPECT_EQ(small.typeLabel, "HEIC");
    EXPECT_EQ(small.image.size(), QSize(128, 96));
    EXPECT_TRUE(closeColour(centreOf(small.image), Qt::green));
    const Thumbnail large = makeThumbnail(path, 256, "");
    EXPECT_EQ(large.image.size(), QSize(256, 192));
    EXPECT_TRUE(closeColour(centreOf(large.image), Qt::red));

    const std::string plain = dir.path("plain.heif");
    // The encoder is known to exist by now, so a failure here is an error and no reason to skip. A
    // null thumbnail image leaves the photo as the one image in the file.
    ASSERT_TRUE(writeHeic(plain, quadrants(QSize(320, 240)), QImage(), 0));
    const Thumbnail drawn = makeThumbnail(plain, 128, "");
    // Written the same way as phone.heic, so the different label comes from the file's extension.
    EXPECT_EQ(drawn.typeLabel, "HEIF");
    EXPECT_EQ(drawn.image.size(), QSize(128, 96));
    expectUprightQuadrants(drawn.image);
}

TEST_F(ThumbnailPictures, ARawFileIsDrawnFromItsEmbeddedPreviewUpright)
{
    const QImage upright = quadrants(QSize(320, 480));
    // The upright position and the three turns; the mirrored orientations are left out.
    for (const int orientation : {1, 6, 8, 3}) {
        SCOPED_TRACE(orientation);
        const QImage stored = storedFor(upright, orientation);
        // The stored size goes into the directory, 480 x 320 for 6 and 8, and the orientation tag
        // carries the turn that brings back 320 x 480.
        const std::string path = dir.write("raw" + std::to_string(orientation) + ".dng",
                                           dngWithPreview(encoded(stored, "jpeg"), stored.size(), orientation));
        const Thumbnail thumbnail = makeThumbnail(path, 128, "");
        EXPECT_EQ(thumbnail.typeLabel, "DNG");
        EXPECT_EQ(thumbnail.image.size(), QSize(85, 128));
        expectUprightQuadrants(thumbnail.image);
    }
    // The same raw file under another camera's name is drawn the same way.
    const std::string renamed = dir.write("renamed.NEF", dngWithPreview(encoded(upright, "jpeg"), upright.size(), 1));
    const Thumbnail thumbnail = makeThumbnail(renamed, 128, "");
    // Raw files take their label from the name, even though the contents are the same DNG; the
    // wrongly named PNG above is labelled by its contents.
    EXPECT_EQ(thumbnail.typeLabel, "NEF");
    expectUprightQuadrants(thumbnail.image);
}

// The maker in a child process with a memory ceiling of 1 GiB over what the
// process holds: 0 for a plain tile, 1 for a picture.
int thumbnailInChild(const std::string& path)
{
    // The limit has to be set in a child: a hard limit once lowered cannot be raised again by an
    // ordinary process and would bind the tests that follow.
    return runInChild([&] {
        long pages = 0;
        // The first number in statm is the process's whole virtual size in pages, which is the
        // quantity RLIMIT_AS limits. If it cannot be read, pages stays 0 and the ceiling is 1 GiB
        // in total.
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // For example, 50000 pages of 4096 bytes are 204800000 bytes, and with 1 GiB on top the
        // ceiling is 1278541824.
        const rlim_t ceiling =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(getpagesize()) + (rlim_t{1} << 30);
        const struct rlimit memory = {ceiling, ceiling};
        setrlimit(RLIMIT_AS, &memory);
        return makeThumbnail(path, 256, "").image.isNull() ? 0 : 1;
    });
}

TEST_F(ThumbnailPictures, OddFilesAreAPlainTileAtOnceWithinBoundedMemory)
{
    const std::vector<std::string> extensions = {".jpg", ".png", ".gif", ".webp", ".tif", ".bmp",
                                                 ".wmf", ".heic", ".cr2", ".cr3", ".nef", ".arw",
                                                 ".dng", ".orf", ".rw2", ".pef", ".raf"};
    // Four odd files for each of the 17 extensions, each tried in a child of its own, since the
    // name may decide which reader gets the file.
    for (const std::string& extension : extensions) {
        // Opening a pipe for reading normally blocks until a writer comes, and none ever does
        // here: a maker that simply opened it would hang.
        ASSERT_EQ(mkfifo(dir.path("fifo" + extension).c_str(), 0644), 0);
        // The link leads to a device that yields zero bytes without end, so reading up to the end
        // of the file would never finish.
        ASSERT_EQ(symlink("/dev/zero", dir.path("zero" + extension).c_str()), 0);
        dir.makeDir("folder" + extension);
        // Sparse: larger than any picture, without the disk space.
        const int fd = open(dir.path("huge" + extension).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // 1100 MiB is more than the 1 GiB the child may still allocate, so the file cannot be read
        // into memory whole.
        ASSERT_EQ(ftruncate(fd, 1100LL << 20), 0);
        close(fd);
        for (const std::string name : {"fifo", "zero", "folder", "huge"}) {
            SCOPED_TRACE(name + extension);
            EXPECT_EQ(thumbnailInChild(dir.path(name + extension)), 0);
        }
    }
}

TEST_F(ThumbnailPictures, DamagedAndOversizedPicturesAreAPlainTile)
{
    const QImage picture = twoColourPicture(400, 200);
    std::vector<std::pair<std::string, QByteArray>> files;
    for (const char* format : {"png", "webp", "tiff", "bmp"}) {
        const QByteArray whole = encoded(picture, format);
        // The first third keeps the format's opening bytes, so the file is still recognised and
        // the damage is met while decoding.
        files.emplace_back(std::string("cut.") + format, whole.left(whole.size() / 3));
    }
    const QByteArray jpeg = cameraJpeg(picture, 1, QSize());
    files.emplace_back("cut.jpg", jpeg.left(jpeg.size() / 2));
    const std::string heic = dir.path("whole.heic");
    // Left out where libheif cannot encode HEVC; the other damaged files are tested all the same.
    if (writeHeic(heic, picture, QImage(), 0)) {
        const QByteArray whole = QByteArray::fromStdString(readFile(heic));
        files.emplace_back("cut.heic", whole.left(whole.size() * 2 / 3));
    }
    const std::string dng = dngWithPreview(encoded(picture, "jpeg"), picture.size(), 1);
    // The file has more than 2412 bytes, so half of it keeps both directories, which end at 344,
    // while the raw samples they describe run past the cut.
    files.emplace_back("cut.dng", QByteArray::fromStdString(dng.substr(0, dng.size() / 2)));
    // A PNG whose header claims 60000 x 60000 pixels.
    QByteArray bomb = encoded(solid(QSize(1, 1), Qt::red), "png");
    // A PNG starts with 8 signature bytes, then the 4-byte length and 4-byte type of its header
    // chunk. Width and height follow at 16 as big-endian longs, and 60000 is 0xEA60.
    bomb.replace(16, 8, QByteArray("\x00\x00\xEA\x60\x00\x00\xEA\x60", 8));
    files.emplace_back("bomb.png", bomb);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_EQ(thumbnailInChild(file(name, bytes)), 0);
    }
}

// --- The shared corpus ----------------------------------------------------------

std::set<std::string> refusedByThePreview()
{
    // Bare file names without a folder. If the list cannot be opened the set is empty, and a valid
    // picture that is not drawn then counts as a failure.
    std::set<std::string> names;
    QFile list(TARNVELL_TESTDATA "/picture_corpus_refused.txt");
    if (list.open(QIODevice::ReadOnly))
        while (!list.atEnd())
            names.insert(list.readLine().trimmed().toStdString());
    return names;
}

// name -> whether an independent reader finds the file valid.
std::map<std::string, bool> corpusFiles(const QString& corpus)
{
    // The keys are paths relative to the corpus's files folder, which the test puts in front of
    // them. Both tables go into one map, and a missing table adds nothing.
    std::map<std::string, bool> files;
    QFile table(corpus + "/expected.tsv");
    if (table.open(QIODevice::ReadOnly))
        while (!table.atEnd()) {
            const QList<QByteArray> fields = table.readLine().trimmed().split('\t');
            // Name, kind and verdict are the first three columns, and a file lies in the folder of
            // its kind. Comment lines and shorter rows are passed over.
            if (fields.size() >= 3 && !fields[0].startsWith('#'))
                files[(fields[1] + "/" + fields[0]).toStdString()] = fields[2] == "valid";
        }
    QFile exif(corpus + "/exif/expected.tsv");
    if (exif.open(QIODevice::ReadOnly))
        while (!exif.atEnd()) {
            const QList<QByteArray> fields = exif.readLine().trimmed().split('\t');
            // This table has a heading row, known by "file" in its first column, and its verdict
            // is the eleventh. The key climbs out of the files folder, as these pictures lie
            // beside it under exif.
            if (fields.size() >= 11 && fields[0] != "file")
                files["../exif/files/" + fields[0].toStdString()] = fields[10] == "yes";
        }
    return files;
}

TEST(ThumbnailCorpus, EveryPictureIsDrawnOrAPlainTileAndTheCacheServesItNextTime)
{
    const QString corpus = sharedCorpus();
    const std::map<std::string, bool> files = corpusFiles(corpus);
    if (files.empty())
        GTEST_SKIP() << "no picture corpus at " << corpus.toStdString();
    const std::set<std::string> refused = refusedByThePreview();
    TempFolder cache;
    int drawn = 0;
    for (const auto& [name, valid] : files) {
        SCOPED_TRACE(name);
        const std::string path = QFile::encodeName(corpus).toStdString() + "/files/" + name;
        // The list of refusals holds bare names, so the folder part of the key is cut off before
        // the lookup.
        const std::string leaf = name.substr(name.rfind('/') + 1);
        const Thumbnail thumbnail = makeThumbnail(path, 256, cache.folder());
        EXPECT_FALSE(thumbnail.typeLabel.empty());
        if (!thumbnail.image.isNull()) {
            ++drawn;
            EXPECT_LE(std::max(thumbnail.image.width(), thumbnail.image.height()), 256);
        } else {
            // Fails for a valid picture that is not on the list of refusals. A damaged one may be
            // drawn or not.
            EXPECT_FALSE(valid && !refused.count(leaf)) << "a valid picture is not drawn";
        }
        // The second request must be answered from the cache in either case, because a file that
        // cannot be drawn is recorded there too. Two null images have equal sizes, so the
        // comparison holds for them as well.
        const Thumbnail again = makeThumbnail(path, 256, cache.folder());
        EXPECT_TRUE(again.fromCache);
        EXPECT_EQ(again.image.size(), thumbnail.image.size());
    }
    std::printf("%d of %zu corpus files drawn\n", drawn, files.size());
}

TEST(ThumbnailCorpus, TheOrientationSamplesAllStandUpright)
{
    const QString files = sharedCorpus() + "/exif/files/";
    // One sample stands for the whole set: if it is there, the others are expected too.
    if (!QFile::exists(files + "jpg__orientation__landscape_1.jpg"))
        GTEST_SKIP() << "no EXIF corpus at " << files.toStdString();
    for (const char* shape : {"landscape", "portrait"}) {
        const auto thumbnailOf = [&](int orientation) {
            return makeThumbnail(QFile::encodeName(files).toStdString() + "jpg__orientation__" + shape + "_"
                                     + std::to_string(orientation) + ".jpg",
                                 128, "")
                .image;
        };
        // The sample with orientation 1 needs no turning, so it shows how the other seven must
        // come out.
        const QImage reference = thumbnailOf(1);
        ASSERT_FALSE(reference.isNull());
        for (int orientation = 2; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(shape) + " " + std::to_string(orientation));
            const QImage picture = thumbnailOf(orientation);
            // The sizes must agree before pixels are compared at the same positions. A missing
            // quarter turn is caught here already, since it would swap the sides.
            ASSERT_EQ(picture.size(), reference.size());
            // Nearer the upright reference than to it turned or mirrored.
            const auto difference = [&picture](const QImage& other) {
                // The sum of the differences in red, green and blue over the picture: 0 for equal
                // pictures, at most 765 for each pixel.
                double sum = 0;
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x) {
                        const QColor a = picture.pixelColor(x, y);
                        const QColor b = other.pixelColor(x, y);
                        sum += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                            + std::abs(a.blue() - b.blue());
                    }
                return sum;
            };
            // Scaling and JPEG coding keep this above zero, so it is compared and not tested for
            // equality. The half turn and the two mirrorings must each differ by more than 1.2
            // times as much: with 1000 here, 1200 would still fail.
            const double upright = difference(reference);
            for (const QImage& other : {reference.mirrored(true, true), reference.mirrored(true, false),
                                        reference.mirrored(false, true)})
                EXPECT_LT(upright * 1.2, difference(other));
        }
    }
}

TEST(ThumbnailCorpus, PhonesHeicPhotosAreDrawnUpright)
{
    const QString files = sharedCorpus() + "/exif/files/";
    if (!QFile::exists(files + "heic__mobile__iphone_13_pro_max.HEIC"))
        GTEST_SKIP() << "no EXIF corpus at " << files.toStdString();
    // Stored 4032 x 3024 and turned by the container (irot): a portrait.
    for (const auto& [name, size] : {std::pair{"heic__mobile__iphone_13_pro_max.HEIC", QSize(192, 256)},
                                     {"heic__IMG_5195.HEIC", QSize(198, 256)},
                                     {"heic__samplefilehub.heif", QSize(256, 170)}}) {
        SCOPED_TRACE(name);
        const Thumbnail thumbnail = makeThumbnail(QFile::encodeName(files).toStdString() + name, 256, "");
        // Turned, the first photo is 3024 x 4032 and fits the edge as 256 x 3024 / 4032 = 192 by
        // 256. Left unturned it would come out as 256 x 192.
        EXPECT_EQ(thumbnail.image.size(), size);
    }
}

} // namespace
