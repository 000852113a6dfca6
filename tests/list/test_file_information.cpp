/*
 * Tests what the information window shows for a file: its texts, the size and pixels of its
 * preview, and the order of the updates. The fixture puts files into a temporary folder and names
 * that folder in the job state; ShowPreview or ShowFileInformation then writes into a fake view,
 * whose fields and event list the tests compare. Parameterised suites cover the fitting rule,
 * scaled screens and the EXIF orientations. The last test reads samples from a shared corpus and
 * is skipped without them.
 */
#include "list/FileInformation.h"
#include "platform/Error.h"
#include "platform/LocaleFormats.h"
#include "platform/pictures/MetafilePicture.h"
#include "platform/pictures/PictureError.h"
#include "support/ExifFixtures.h"
#include "support/MetafileWriter.h"
#include "support/PictureFixtures.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tarnvell;
using namespace tarnvell::list;
using tarnvell::test::TempFolder;

namespace {

// The windows as plain fields, with the order of what was done to them.
class FakeInfoView : public InfoView {
public:
    // Read with operator[], so a field that was not set compares as an empty string.
    std::map<InfoField, std::string> lines;
    // Setting the preview size or the sizing image's size leaves no entry here, so the expected
    // sequences hold only texts, pictures, window, channel and cursor calls.
    std::vector<std::string> events;
    QSize preview{kPreviewWidth, kPreviewHeight};
    QImage picture;
    QSize sizing{41, 25};
    bool busy = false;
    qreal pixelRatio = 1.0;

    void setInfoLine(InfoField field, const std::string& text) override
    {
        lines[field] = text;
        events.push_back("line " + std::to_string(static_cast<int>(field) + 1));
    }
    void showInfoWindow() override { events.push_back("show"); }
    void clearCommandChannel() override { events.push_back("clear"); }
    QSize previewSize() const override { return preview; }
    void setPreviewSize(QSize size) override { preview = size; }
    void setPreviewPicture(const QImage& image) override
    {
        picture = image;
        events.push_back("picture");
    }
    QSize sizingImageSize() const override { return sizing; }
    void setSizingImageSize(QSize size) override { sizing = size; }
    qreal previewPixelRatio() const override { return pixelRatio; }
    void setBusyCursor(bool on) override
    {
        busy = on;
        events.push_back(on ? "busy" : "idle");
    }
};

class FileInformationTest : public ::testing::Test {
protected:
    // The tests pass bare file names to ShowPreview, so the state must name the temporary folder
    // before a test body runs.
    FileInformationTest() { state.SourceFolder = folder.folder(); }

    void writeJpeg(const std::string& name, int width, int height)
    {
        folder.write(name, test::jpegBytes(test::twoColourPicture(width, height)));
    }

    TempFolder folder;
    core::JobState state;
    FakeInfoView view;
};

// A failed ASSERT returns only from this helper; the calling test records the failure and goes on.
void setModified(const std::string& path, const QDateTime& local)
{
    // The first entry is the access time, the second the modification time. A QDateTime made from
    // a date and a time is local, so the file gets the same wall-clock time in any time zone.
    const timespec times[2] = {{local.toSecsSinceEpoch(), 0}, {local.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

} // namespace

struct FitCase {
    QSize picture;
    QSize preview;
};

class FitRule : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRule, WidensLandscapeToTheWidthAndEverythingElseToTheHeight)
{
    EXPECT_EQ(fitPreview(GetParam().picture), GetParam().preview);
}

// 640 x 480 is wider than high: width 220, height 220 * 480 / 640 = 165. Squares count as
// "everything else" and get height 180. The width rule does not cap the height, so 1000 x 900
// gives 198, more than 180. Extreme shapes round down to nothing: 180 * 1 / 1000 is 0.
INSTANTIATE_TEST_SUITE_P(Cases, FitRule,
                         ::testing::Values(FitCase{QSize(640, 480), QSize(220, 165)},
                                           FitCase{QSize(480, 640), QSize(135, 180)},
                                           FitCase{QSize(100, 100), QSize(180, 180)},
                                           FitCase{QSize(16, 16), QSize(180, 180)},
                                           FitCase{QSize(1000, 900), QSize(220, 198)},
                                           FitCase{QSize(1, 1000), QSize(0, 180)},
                                           FitCase{QSize(1000, 1), QSize(220, 0)}));

struct JpegCase {
    QSize picture;
    QSize preview;
    const char* widthText;
    const char* heightText;
};

// FileInformationTest is already a gtest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class JpegPreview : public FileInformationTest, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegPreview, SizesImage1AndWritesThePixelTexts)
{
    const JpegCase c = GetParam();
    writeJpeg("p.jpg", c.picture.width(), c.picture.height());
    ShowPreview(view, state, "p.jpg");
    EXPECT_EQ(view.preview, c.preview);
    EXPECT_EQ(view.picture.size(), c.preview); // decoded once, at the preview's size
    EXPECT_EQ(view.lines[InfoField::PictureWidth], c.widthText);
    EXPECT_EQ(view.lines[InfoField::PictureHeight], c.heightText);
}

// The last case also checks the thousands separator: 1000 becomes "1,000", while 900 stays plain.
INSTANTIATE_TEST_SUITE_P(Cases, JpegPreview,
                         ::testing::Values(JpegCase{QSize(640, 480), QSize(220, 165), "640 ピクセル", "480 ピクセル"},
                                           JpegCase{QSize(480, 640), QSize(135, 180), "480 ピクセル", "640 ピクセル"},
                                           JpegCase{QSize(1000, 900), QSize(220, 198), "1,000 ピクセル", "900 ピクセル"}));

struct ScaledScreenCase {
    qreal ratio;
    QSize devicePixels; // of the picture handed to Image1
};

class ScaledScreenPreview : public FileInformationTest,
                            public ::testing::WithParamInterface<ScaledScreenCase> {};

// On a scaled screen Image1 keeps its size in the layout's pixels, and the
// picture is decoded for the device pixels it covers, not enlarged from 220.
TEST_P(ScaledScreenPreview, JpegAndMetafileAreMadeForTheDevicePixelsTheyFill)
{
    const ScaledScreenCase c = GetParam();
    view.pixelRatio = c.ratio;
    writeJpeg("big.jpg", 1760, 1320);
    ShowPreview(view, state, "big.jpg");
    EXPECT_EQ(view.preview, QSize(220, 165));
    EXPECT_EQ(view.picture.size(), c.devicePixels);
    EXPECT_EQ(view.picture.devicePixelRatio(), c.ratio);
    // At ratio 1.5 the height is 248 / 1.5 = 165.33, which toSize rounds to 165.
    EXPECT_EQ(view.picture.deviceIndependentSize().toSize(), QSize(220, 165));
    // Still the photo: its left half red, its right half blue.
    EXPECT_EQ(view.picture.pixelColor(c.devicePixels.width() / 4, c.devicePixels.height() / 2)
                  .red() > 200,
              true);

    // 1440 x 1080 units at 1440 to the inch has the same 4:3 shape as the JPEG above, so the same
    // layout and device sizes are expected of it.
    test::MetafileWriter wmf(0, 0, 1440, 1080, 1440);
    wmf.setWindowOrg(0, 0).setWindowExt(1440, 1080).solidBrush(0x0000FF).select(0);
    wmf.ellipse(0, 0, 1440, 1080);
    folder.write("m.wmf", wmf.bytes());
    ShowPreview(view, state, "m.wmf");
    EXPECT_EQ(view.preview, QSize(220, 165));
    EXPECT_EQ(view.picture.size(), c.devicePixels);
    EXPECT_EQ(view.picture.devicePixelRatio(), c.ratio);
}

// At 1.5 the height 165 * 1.5 = 247.5 is expected to round up to 248, not to be cut to 247.
INSTANTIATE_TEST_SUITE_P(Ratios, ScaledScreenPreview,
                         ::testing::Values(ScaledScreenCase{1.0, QSize(220, 165)},
                                           ScaledScreenCase{1.5, QSize(330, 248)},
                                           ScaledScreenCase{2.0, QSize(440, 330)}));

// Unlike a JPEG, which is decoded at the preview's size, the bitmap reaches the view with its own
// 16 x 16 pixels; only the preview's size grows.
TEST_F(FileInformationTest, SmallBitmapIsEnlargedToTheHeight)
{
    folder.write("small.bmp", test::bmpBytes(test::twoColourPicture(16, 16)));
    ShowPreview(view, state, "small.bmp");
    EXPECT_EQ(view.preview, QSize(180, 180));
    EXPECT_EQ(view.picture.size(), QSize(16, 16)); // Image1 stretches it
    EXPECT_EQ(view.lines[InfoField::PictureWidth], "16 ピクセル");
}

TEST_F(FileInformationTest, UpperCaseJpgIsPreviewedAndJpegIsNot)
{
    writeJpeg("PHOTO.JPG", 640, 480);
    writeJpeg("photo.jpeg", 480, 640);
    ShowPreview(view, state, "PHOTO.JPG");
    ASSERT_EQ(view.preview, QSize(220, 165));
    // Kept for the comparison below, after the second call has had its chance to replace the
    // view's picture.
    const QImage shown = view.picture;

    ShowPreview(view, state, "photo.jpeg");
    EXPECT_EQ(view.lines[InfoField::PictureWidth], " － ピクセル");
    EXPECT_EQ(view.lines[InfoField::PictureHeight], " － ピクセル");
    // The second file is portrait and would have given 135 x 180, so an unchanged 220 x 165 proves
    // that the earlier preview was left alone while the texts turned to dashes.
    EXPECT_EQ(view.preview, QSize(220, 165));
    EXPECT_EQ(view.picture, shown);
}

TEST_F(FileInformationTest, MetafileTakesItsSizeAtTheScreenDensity)
{
    test::MetafileWriter wmf(0, 0, 1440, 720, 1440); // 1 x 0.5 inch
    // Metafile colours hold red in the lowest byte, so 0x0000FF is red, as the pixel check at the
    // end expects.
    wmf.setWindowOrg(0, 0).setWindowExt(1440, 720).solidBrush(0x0000FF).select(0);
    wmf.ellipse(0, 0, 1440, 720);
    folder.write("m.wmf", wmf.bytes());
    ShowPreview(view, state, "m.wmf");
    const int dpi = platform::screenPixelsPerInch();
    // The expected size follows the screen the test runs on: at 96 dots per inch, 1 x 0.5 inch is
    // 96 x 48 pixels. The preview is 220 x 110 at any density, since only the shape matters there.
    EXPECT_EQ(view.sizing, QSize(dpi, dpi / 2));
    EXPECT_EQ(view.lines[InfoField::PictureWidth], platform::formatCount(dpi) + " ピクセル");
    EXPECT_EQ(view.preview, QSize(220, 110));
    ASSERT_EQ(view.picture.size(), QSize(220, 110));
    EXPECT_TRUE(test::closeColour(view.picture.pixelColor(110, 55), Qt::red));
}

TEST_F(FileInformationTest, MetafileWithoutSizeTakesTheSizingImagesSize)
{
    test::MetafileWriter wmf(0, 0, 0, 720, 1440); // no width
    folder.write("flat.wmf", wmf.bytes());
    ShowPreview(view, state, "flat.wmf");
    // Still the fake's starting size: a metafile without a width leaves the sizing image alone,
    // and its 41 x 25 then serves as the picture's size.
    EXPECT_EQ(view.sizing, QSize(41, 25));
    EXPECT_EQ(view.lines[InfoField::PictureWidth], "41 ピクセル");
    EXPECT_EQ(view.lines[InfoField::PictureHeight], "25 ピクセル");
    // 220 * 25 / 41 = 134.1, cut to 134.
    EXPECT_EQ(view.preview, QSize(220, 134));
}

TEST_F(FileInformationTest, DamagedPictureKeepsTextsAndPreviewAndRestoresTheCursor)
{
    writeJpeg("good.jpg", 640, 480);
    ShowPreview(view, state, "good.jpg");
    const QImage shown = view.picture;
    // Portrait, unlike good.jpg, so a size taken from the intact header would show up as a width
    // text of 480 and a preview of 135 x 180.
    const std::string good = test::jpegBytes(test::twoColourPicture(480, 640));
    folder.write("cut.jpg", good.substr(0, good.size() / 2)); // header intact, data cut
    folder.write("junk.bmp", "not a bitmap");
    // One failure for each kind of picture: cut JPEG data, a bitmap without a valid header, and a
    // metafile that does not exist. All must throw the same error type.
    for (const char* name : {"cut.jpg", "junk.bmp", "missing.wmf"}) {
        // Cleared for each file, so that the first and last events checked below belong to this
        // call and not to an earlier one.
        view.events.clear();
        EXPECT_THROW(ShowPreview(view, state, name), platform::PictureError) << name;
        EXPECT_EQ(view.lines[InfoField::PictureWidth], "640 ピクセル") << name;
        EXPECT_EQ(view.lines[InfoField::PictureHeight], "480 ピクセル") << name;
        EXPECT_EQ(view.preview, QSize(220, 165)) << name;
        EXPECT_EQ(view.picture, shown) << name;
        EXPECT_FALSE(view.busy) << name;
        EXPECT_EQ(view.events.front(), "busy");
        EXPECT_EQ(view.events.back(), "idle");
    }
}

TEST_F(FileInformationTest, BusyCursorCoversThePreview)
{
    writeJpeg("p.jpg", 64, 48);
    ShowPreview(view, state, "p.jpg");
    // The picture is set before the pixel texts. A decoding error therefore comes before either
    // text is touched, which the damaged-picture test relies on.
    const std::vector<std::string> expected{"busy", "picture", "line 5", "line 6", "idle"};
    EXPECT_EQ(view.events, expected);
}

TEST_F(FileInformationTest, ShowFileInformationFillsClearsShowsThenPreviews)
{
    const std::string path = folder.write("note.txt", "");
    setModified(path, QDateTime(QDate(2024, 5, 6), QTime(12, 34, 7)));
    ShowFileInformation(view, state, "note.txt", ReadFileDetails(path));
    EXPECT_EQ(view.lines[InfoField::Name], "note.txt");
    EXPECT_EQ(view.lines[InfoField::Size], "0 ﾊﾞｲﾄ");
    EXPECT_EQ(view.lines[InfoField::Date], "2024/05/06");
    EXPECT_EQ(view.lines[InfoField::Time], "12:34:06"); // MS-DOS time: even seconds
    EXPECT_EQ(view.lines[InfoField::PictureWidth], " － ピクセル");
    const std::vector<std::string> expected{"line 1", "line 2", "line 3", "line 4",
                                            "line 7", "line 8", "clear",  "show",
                                            "busy",   "line 5", "line 6", "idle"};
    EXPECT_EQ(view.events, expected);
}

TEST_F(FileInformationTest, SizeTextGroupsThousandsAndShowsLargeFilesWhole)
{
    const std::string path = folder.write("big.bin", "");
    ASSERT_EQ(truncate(path.c_str(), 1234567), 0);
    EXPECT_EQ(sizeText(ReadFileDetails(path).length), "1,234,567 ﾊﾞｲﾄ");
    // Sparse: takes no room on disk.
    ASSERT_EQ(truncate(path.c_str(), 3221225472LL), 0);
    // 3 GiB is above 2,147,483,647, the largest signed 32-bit number, so a length kept in such a
    // type would show up here as a wrong text.
    EXPECT_EQ(sizeText(ReadFileDetails(path).length), "3,221,225,472 ﾊﾞｲﾄ");
}

// MS-DOS dates start at 1 January 1980, so a file from the day before has no valid date. A missing
// file and a folder must fail with the same error type.
TEST_F(FileInformationTest, GoneFolderOrOldFileIsADateConversionError)
{
    folder.makeDir("sub");
    const std::string old = folder.write("old.txt", "x");
    setModified(old, QDateTime(QDate(1979, 12, 31), QTime(23, 0, 0)));
    for (const std::string& path : {folder.path("gone.txt"), folder.path("sub"), old})
        EXPECT_THROW(ReadFileDetails(path), platform::ConvertError) << path;
}

// --- Photos: shooting time, camera, upright previews -----------------------------

TEST_F(FileInformationTest, ShowsTheShootingTimeAndCameraOrADash)
{
    test::ExifFields fields;
    fields.dateTimeOriginal = "2015:04:10 20:12:23";
    // Fractions of a second are not shown, and .550 must not round 20:12:23 up to 20:12:24.
    fields.subSecTimeOriginal = "550";
    fields.make = "Apple";
    fields.model = "iPhone 6";
    const std::string jpeg = test::jpegBytes(test::twoColourPicture(64, 48));
    folder.write("photo.jpg", test::jpegWithExif(jpeg, test::exifTiff(fields)));
    folder.write("plain.jpg", jpeg);
    folder.write("notes.txt", "no picture");
    struct Case {
        const char* name;
        const char* shot;
        const char* camera;
    };
    // The photo comes first and the view is reused, so the dashes of the next two files also prove
    // that the old shooting time and camera were overwritten.
    for (const Case& c : {Case{"photo.jpg", "2015/04/10 20:12:23", "Apple iPhone 6"},
                          Case{"plain.jpg", "－", "－"}, Case{"notes.txt", "－", "－"}}) {
        SCOPED_TRACE(c.name);
        ShowFileInformation(view, state, c.name, ReadFileDetails(folder.path(c.name)));
        EXPECT_EQ(view.lines[InfoField::ShootingTime], c.shot);
        EXPECT_EQ(view.lines[InfoField::Camera], c.camera);
    }
}

namespace {

// The upright picture: four quadrants of clearly different colours.
const QColor kQuadrants[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow}; // TL, TR, BL, BR

QColor uprightColour(int x, int y, QSize size)
{
    // The lower half adds 2 and the right half adds 1. In a 320 x 240 picture, (200, 150) gives 2
    // + 1 = 3, yellow.
    return kQuadrants[(y >= size.height() / 2 ? 2 : 0) + (x >= size.width() / 2 ? 1 : 0)];
}

// What a camera stores for an upright picture under each orientation value:
// display pixel (dx, dy) comes from stored pixel (sx, sy), W x H the stored size.
QPoint storedPixel(int orientation, int dx, int dy, int W, int H)
{
    // Values 5 to 8 swap the axes: dx selects the stored row and dy the column. For value 6 with a
    // stored size of 240 x 320, the display's top left (0, 0) comes from stored (0, 319), the
    // bottom left, and (319, 239) comes from (239, 0), the top right.
    switch (orientation) {
    case 2: return {W - 1 - dx, dy};
    case 3: return {W - 1 - dx, H - 1 - dy};
    case 4: return {dx, H - 1 - dy};
    case 5: return {dy, dx};
    case 6: return {dy, H - 1 - dx};
    case 7: return {W - 1 - dy, H - 1 - dx};
    case 8: return {W - 1 - dy, dx};
    default: return {dx, dy};
    }
}

} // namespace

// The mean difference of two pictures of one size, per channel, 0 to 255.
static double meanDifference(const QImage& a, const QImage& b)
{
    // The loops take their bounds from the first picture, so both must have the same size, and
    // neither may be empty because the sum is divided by the pixel count. If each channel differs
    // by 10 everywhere, the result is 10.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green())
                + std::abs(p.blue() - q.blue());
        }
    return sum / (3.0 * a.width() * a.height());
}

class UprightPreview : public FileInformationTest, public ::testing::WithParamInterface<int> {};

TEST_P(UprightPreview, StandsUprightAndKeepsTheStoredPixelSize)
{
    const int orientation = GetParam();
    const QSize upright(320, 240);
    // Orientations 5 to 8 include a quarter turn, so the camera's stored picture is 240 x 320 for
    // an upright 320 x 240.
    const QSize stored = orientation >= 5 ? upright.transposed() : upright;
    // QImage leaves its pixels uninitialised. The loops below fill them all, because storedPixel
    // maps each display pixel to a different stored one and both sizes hold equally many.
    QImage picture(stored, QImage::Format_RGB32);
    for (int dy = 0; dy < upright.height(); ++dy)
        for (int dx = 0; dx < upright.width(); ++dx)
            picture.setPixelColor(
                storedPixel(orientation, dx, dy, stored.width(), stored.height()),
                uprightColour(dx, dy, upright));
    test::ExifFields fields;
    fields.orientation = orientation;
    folder.write("o.jpg", test::jpegWithExif(test::jpegBytes(picture, 95), test::exifTiff(fields)));

    ShowPreview(view, state, "o.jpg");
    EXPECT_EQ(view.preview, QSize(220, 165));
    ASSERT_EQ(view.picture.size(), QSize(220, 165));
    // The middles of the four quadrants, at a quarter and three quarters of 220 x 165, far from
    // the colour borders that JPEG and scaling blur.
    for (const QPoint at : {QPoint(55, 41), QPoint(165, 41), QPoint(55, 124), QPoint(165, 124)})
        EXPECT_TRUE(test::closeColour(view.picture.pixelColor(at),
                                      uprightColour(at.x(), at.y(), QSize(220, 165))))
            << at.x() << "," << at.y();
    // The texts give the stored size, not the upright one: under orientation 6 they read 240 and
    // 320 although the preview is landscape.
    EXPECT_EQ(view.lines[InfoField::PictureWidth], pixelText(stored.width()));
    EXPECT_EQ(view.lines[InfoField::PictureHeight], pixelText(stored.height()));
}

// The end of Range is excluded, so this runs orientations 1 to 8.
INSTANTIATE_TEST_SUITE_P(Orientations, UprightPreview, ::testing::Range(1, 9));

TEST_F(FileInformationTest, CorpusOrientationSamplesAllShowTheSamePicture)
{
    const QString files = test::sharedCorpus() + "/exif/files/";
    // The corpus lies outside the test's own folder and may be absent; GTEST_SKIP leaves the test
    // here, before any sample is opened.
    if (!QFile::exists(files + "jpg__orientation__landscape_1.jpg"))
        GTEST_SKIP() << "no EXIF corpus at " << files.toStdString();
    state.SourceFolder = QFile::encodeName(files).toStdString();
    for (const char* shape : {"landscape", "portrait"}) {
        const std::string first = std::string("jpg__orientation__") + shape + "_1.jpg";
        // Sample 1 needs no turning, so its preview serves as the upright reference for the other
        // seven of the same shape.
        ShowPreview(view, state, first);
        const QImage reference = view.picture;
        const QSize referenceSize = view.preview;
        for (int orientation = 2; orientation <= 8; ++orientation) {
            const std::string name =
                std::string("jpg__orientation__") + shape + "_" + std::to_string(orientation) + ".jpg";
            SCOPED_TRACE(name);
            ShowPreview(view, state, name);
            // A missing quarter turn would swap landscape and portrait and fail here. These are
            // ASSERTs because meanDifference needs two pictures of one size.
            ASSERT_EQ(view.preview, referenceSize);
            ASSERT_EQ(view.picture.size(), reference.size());
            // Fine detail differs between the samples' separate JPEG encodings, so
            // the picture is compared as a whole: nearer the upright reference than
            // to the reference turned or mirrored any other way.
            const double upright = meanDifference(view.picture, reference);
            // Half turn, left-right mirror and top-bottom mirror. A quarter turn in the wrong
            // direction keeps the size but ends upside down, so the half turn catches it. The
            // factor asks for a clear margin: with an upright difference of 5, each of the others
            // must exceed 6.
            for (const QImage& other : {reference.mirrored(true, true), reference.mirrored(true, false),
                                        reference.mirrored(false, true)})
                EXPECT_LT(upright * 1.2, meanDifference(view.picture, other));
        }
    }
}
