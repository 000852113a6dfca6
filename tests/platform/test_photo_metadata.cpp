// The photos' EXIF metadata: the shared corpus of real photos against an
// independent reader's table (expected.tsv), raw-file headers written here, and
// damaged, endless and odd files that must fail quietly and quickly.
#include "platform/PhotoMetadata.h"
#include "support/ExifFixtures.h"
#include "support/PictureFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace tarnvell::platform;
using tarnvell::test::ExifFields;
using tarnvell::test::TiffHeader;

namespace {

QString exifCorpus()
{
    return tarnvell::test::sharedCorpus() + "/exif";
}

struct Row {
    std::string file, dateTimeOriginal, subSeconds, offset, createDate, orientation, make, model;
};

std::vector<Row> expectedRows()
{
    std::vector<Row> rows;
    QFile table(exifCorpus() + "/expected.tsv");
    if (!table.open(QIODevice::ReadOnly))
        return rows;
    table.readLine(); // the column names
    while (!table.atEnd()) {
        const QList<QByteArray> c = table.readLine().chopped(1).split('\t');
        if (c.size() < 11 || c[10] != "yes") // only what the independent reader could read
            continue;
        rows.push_back({c[0].toStdString(), c[1].toStdString(), c[2].toStdString(),
                        c[3].toStdString(), c[4].toStdString(), c[5].toStdString(),
                        c[6].toStdString(), c[7].toStdString()});
    }
    return rows;
}

// Cells the independent reader took from XMP or maker notes, not from the EXIF
// block this program reads: the EXIF block has no such value, or (30-type_error,
// whose EXIF pointer has the wrong type) the same moment.
const std::map<std::string, std::set<std::string>> kNotFromExif = {
    {"jpg__Reconyx_HC500_Hyperfire.jpg", {"date"}},
    {"jpg__exif-org__olympus-d320l.jpg", {"date"}},
    {"jpg__exif-org__sony-powershota5.jpg", {"date", "make", "model"}},
    {"jpg__tests__30-type_error.jpg", {"date"}},
    {"jpg__Nikon_D70.jpg", {"create"}},
    {"jpg__long_description.jpg", {"create"}},
    {"jpg__xmp__BlueSquare.jpg", {"create"}},
    {"jpg__xmp__no_exif.jpg", {"create"}},
    {"jpg__invalid__image00971.jpg", {"create", "orientation"}},
    {"jpg__invalid__image01088.jpg", {"create", "orientation"}},
    {"jpg__invalid__image01137.jpg", {"create", "orientation"}},
    {"jpg__invalid__image01551.jpg", {"create"}},
    {"jpg__invalid__image01713.jpg", {"create", "orientation"}},
    {"jpg__invalid__image01980.jpg", {"create"}},
    {"jpg__invalid__image02206.jpg", {"create"}},
    {"jpg__Canon_DIGITAL_IXUS_400.jpg", {"orientation"}},
};

bool fromExif(const std::string& file, const std::string& column)
{
    const auto found = kNotFromExif.find(file);
    return found == kNotFromExif.end() || found->second.count(column) == 0;
}

// "YYYY-MM-DD HH:MM:SS" as the table writes it.
std::string tableText(const std::optional<ShootingTime>& shot)
{
    if (!shot)
        return {};
    return shot->local().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// The table's sub-second digits as nanoseconds: "054" is 0.054 s.
int nanosecondsOf(const std::string& digits)
{
    if (digits.empty())
        return 0;
    return static_cast<int>(std::llround(std::stod("0." + digits) * 1e9));
}

} // namespace

TEST(PhotoMetadataCorpus, EveryReadableFileMatchesTheIndependentReader)
{
    const std::vector<Row> rows = expectedRows();
    if (rows.empty())
        GTEST_SKIP() << "no EXIF corpus at " << exifCorpus().toStdString();
    ASSERT_EQ(rows.size(), 101u);
    int withShot = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const PhotoMetadata m = ReadPhotoMetadata(
            QFile::encodeName(exifCorpus() + "/files/" + QString::fromStdString(row.file))
                .toStdString());

        // The shooting time: DateTimeOriginal, else CreateDate.
        std::string wanted = row.dateTimeOriginal;
        std::string subSeconds = row.subSeconds;
        std::string offset = row.offset;
        if (!fromExif(row.file, "date")) {
            EXPECT_TRUE(!m.shot || tableText(m.shot) == row.dateTimeOriginal);
            continue;
        }
        if (wanted.empty()) {
            wanted = fromExif(row.file, "create") ? row.createDate : std::string();
            subSeconds.clear();
            offset.clear();
        }
        EXPECT_EQ(tableText(m.shot), wanted);
        if (m.shot) {
            ++withShot;
            EXPECT_EQ(m.shot->nanoseconds, nanosecondsOf(subSeconds));
            if (offset.empty()) {
                EXPECT_FALSE(m.shot->offsetMinutes);
            } else {
                const int sign = offset[0] == '-' ? -1 : 1;
                EXPECT_EQ(m.shot->offsetMinutes,
                          sign * (std::stoi(offset.substr(1, 2)) * 60 + std::stoi(offset.substr(4, 2))));
            }
        }
        EXPECT_EQ(m.orientation,
                  fromExif(row.file, "orientation") && !row.orientation.empty()
                      ? std::stoi(row.orientation)
                      : 0);
        if (fromExif(row.file, "make")) {
            EXPECT_EQ(m.make, row.make);
            EXPECT_EQ(m.model, row.model);
        }
    }
    EXPECT_EQ(withShot, 57); // the files with a shooting time in their EXIF block
}

TEST(PhotoMetadataCorpus, HeifRotationIsTheContainersAndJpegOrientationTheTags)
{
    const QString files = exifCorpus() + "/files/";
    if (!QFile::exists(files))
        GTEST_SKIP() << "no EXIF corpus at " << exifCorpus().toStdString();
    struct Case {
        const char* file;
        int orientation;
        int upright;
    };
    // iphone_13_pro_max: irot 270 and EXIF Orientation 6; the Nokia: irot 270
    // and Orientation 1. The HEIF decoder turns both by irot, so nothing more.
    for (const Case& c : {Case{"heic__mobile__iphone_13_pro_max.HEIC", 6, 1},
                          Case{"heic__mobile__HMD_Nokia_8.3_5G.heif", 1, 1},
                          Case{"jpg__orientation__portrait_6.jpg", 6, 6},
                          Case{"jpg__orientation__landscape_8.jpg", 8, 8},
                          Case{"jpg__Canon_40D.jpg", 1, 1}, Case{"tiff__Picoawards.tiff", 0, 1}}) {
        SCOPED_TRACE(c.file);
        const PhotoMetadata m = ReadPhotoMetadata((files + c.file).toStdString());
        EXPECT_EQ(m.orientation, c.orientation);
        EXPECT_EQ(m.uprightOrientation(), c.upright);
    }
}

TEST(PhotoMetadataCorpus, TruncatedAndCorruptedCopiesFailQuietly)
{
    const QString files = exifCorpus() + "/files/";
    if (!QFile::exists(files))
        GTEST_SKIP() << "no EXIF corpus at " << exifCorpus().toStdString();
    tarnvell::test::TempFolder folder;
    for (const char* name : {"jpg__Canon_40D.jpg", "heic__IMG_5195.HEIC", "tiff__Arbitro.tiff",
                             "jpg__tests__42_IndexError.jpg"}) {
        SCOPED_TRACE(name);
        QFile source(files + name);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray whole = source.read(200 * 1024);
        // Cut at every few bytes through the headers, and with bytes spoilt.
        for (qsizetype cut = 0; cut < std::min<qsizetype>(whole.size(), 4096); cut += 61) {
            const QByteArray part = whole.left(cut);
            const PhotoMetadata m = photoMetadataFromBytes(
                reinterpret_cast<const uint8_t*>(part.constData()), static_cast<size_t>(part.size()));
            EXPECT_TRUE(!m.shot || m.shot->date.isValid());
        }
        QByteArray spoilt = whole;
        for (qsizetype i = 7; i < std::min<qsizetype>(spoilt.size(), 3000); i += 13)
            spoilt[i] = static_cast<char>(spoilt[i] ^ 0x5A);
        const std::string path = folder.write("spoilt", spoilt.toStdString());
        const PhotoMetadata m = ReadPhotoMetadata(path);
        EXPECT_TRUE(!m.shot || m.shot->date.isValid());
    }
}

// --- Raw files and JPEGs written here --------------------------------------------

struct RawCase {
    const char* name;
    TiffHeader header;
};

class RawHeader : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawHeader, ReadsDateSubSecondsOffsetCameraAndOrientation)
{
    ExifFields fields;
    fields.dateTimeOriginal = "2023:05:06 07:08:09";
    fields.subSecTimeOriginal = "054";
    fields.offsetTimeOriginal = "+09:00";
    fields.createDate = "2023:05:06 07:08:10";
    fields.make = "OM Digital Solutions";
    fields.model = "OM-1";
    fields.orientation = 8;
    // A raw file's picture data follows its directories.
    const std::string file = tarnvell::test::exifTiff(fields, GetParam().header)
        + std::string(300 * 1024, '\x55');
    tarnvell::test::TempFolder folder;
    const PhotoMetadata m = ReadPhotoMetadata(folder.write(GetParam().name, file));
    ASSERT_TRUE(m.shot);
    EXPECT_EQ(m.shot->local(), QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(m.shot->nanoseconds, 54'000'000);
    EXPECT_EQ(m.shot->offsetMinutes, 9 * 60);
    EXPECT_EQ(m.camera(), "OM Digital Solutions OM-1");
    EXPECT_EQ(m.orientation, 8);
    EXPECT_EQ(m.uprightOrientation(), 8);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RawHeader,
    ::testing::Values(RawCase{"a.dng", TiffHeader::Intel}, RawCase{"a.cr2", TiffHeader::Canon},
                      RawCase{"a.nef", TiffHeader::Motorola}, RawCase{"a.arw", TiffHeader::Intel},
                      RawCase{"a.orf", TiffHeader::Olympus},
                      RawCase{"a.rw2", TiffHeader::Panasonic},
                      RawCase{"a.pef", TiffHeader::Motorola}),
    [](const auto& rawCase) { return std::string(rawCase.param.name).substr(2); });

TEST(PhotoMetadata, CreateDateStandsInAndBlankDatesAreNone)
{
    struct Case {
        std::string original, create;
        QDateTime wanted;
    };
    const Case cases[] = {
        {"2001:02:03 04:05:06", "2009:09:09 09:09:09", QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))},
        {"", "2009:09:09 09:09:09", QDateTime(QDate(2009, 9, 9), QTime(9, 9, 9))},
        {"0000:00:00 00:00:00", "2009:09:09 09:09:09", QDateTime(QDate(2009, 9, 9), QTime(9, 9, 9))},
        {"    :  :     :  :  ", "", QDateTime()},
        {"2001:02:30 04:05:06", "", QDateTime()}, // no such day
        {"2001:02:03 24:05:06", "", QDateTime()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.original + " / " + c.create);
        ExifFields fields;
        fields.dateTimeOriginal = c.original;
        fields.createDate = c.create;
        const std::string tiff = tarnvell::test::exifTiff(fields);
        const PhotoMetadata m =
            photoMetadataFromExif(reinterpret_cast<const uint8_t*>(tiff.data()), tiff.size());
        EXPECT_EQ(m.shot ? m.shot->local() : QDateTime(), c.wanted);
    }
}

TEST(PhotoMetadata, CameraNamesTheMakerOnce)
{
    struct Case {
        const char* make;
        const char* model;
        const char* camera;
    };
    for (const Case& c : {Case{"Canon", "Canon EOS 40D", "Canon EOS 40D"},
                          Case{"NIKON CORPORATION", "NIKON D70", "NIKON D70"},
                          Case{"Apple", "iPhone 13 Pro Max", "Apple iPhone 13 Pro Max"},
                          Case{"samsung", "SM-G930F", "samsung SM-G930F"},
                          Case{"", "DMC-FZ30", "DMC-FZ30"}, Case{"Jolla", "", "Jolla"},
                          Case{"", "", ""}}) {
        PhotoMetadata m;
        m.make = c.make;
        m.model = c.model;
        EXPECT_EQ(m.camera(), c.camera);
    }
}

TEST(PhotoMetadata, JpegSegmentBeforeTheExifBlockIsWalkedPast)
{
    ExifFields fields;
    fields.dateTimeOriginal = "2015:04:10 20:12:23";
    fields.orientation = 6;
    const std::string jpeg = tarnvell::test::jpegBytes(tarnvell::test::twoColourPicture(64, 48));
    // Qt's writer puts a JFIF APP0 segment first; the EXIF segment goes after it.
    const std::string withExif = tarnvell::test::jpegWithExif(jpeg, tarnvell::test::exifTiff(fields));
    const PhotoMetadata m = photoMetadataFromBytes(
        reinterpret_cast<const uint8_t*>(withExif.data()), withExif.size());
    ASSERT_TRUE(m.shot);
    EXPECT_EQ(m.shot->local(), QDateTime(QDate(2015, 4, 10), QTime(20, 12, 23)));
    EXPECT_EQ(m.orientation, 6);
}

TEST(PhotoMetadata, OddFilesGiveNothingAtOnce)
{
    tarnvell::test::TempFolder folder;
    // A FIFO named like a photo: refused without waiting for a writer.
    const std::string fifo = folder.path("pipe.jpg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReadPhotoMetadata(fifo).shot);
    EXPECT_FALSE(ReadPhotoMetadata(folder.makeDir("folder.jpg")).shot);
    EXPECT_FALSE(ReadPhotoMetadata(folder.path("missing.jpg")).shot);
    EXPECT_FALSE(ReadPhotoMetadata(folder.write("empty.jpg", "")).shot);
    EXPECT_FALSE(ReadPhotoMetadata("/dev/zero").shot);
    // A huge file of JPEG segments that never reach an EXIF block, and a TIFF
    // whose directory offset points past its end: the read stops within its budget.
    const std::string endless = folder.path("endless.jpg");
    {
        std::string segments = "\xFF\xD8";
        for (int i = 0; i < 64; ++i)
            segments += std::string("\xFF\xE2\xFF\xFF", 4) + std::string(0xFFFD, 'x');
        const int fd = open(endless.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, segments.data(), segments.size()), static_cast<ssize_t>(segments.size()));
        ASSERT_EQ(ftruncate(fd, 8LL * 1024 * 1024 * 1024), 0); // sparse
        close(fd);
    }
    EXPECT_FALSE(ReadPhotoMetadata(endless).shot);
    EXPECT_FALSE(ReadPhotoMetadata(folder.write("far.tif", std::string("II*\0\xFF\xFF\xFF\x7F", 8))).shot);
}

// Plain TIFF files often keep their first directory after the picture, beyond
// the block the EXIF reader takes from the start; the Orientation is still read,
// in either byte order, and a directory cut off by the file's end gives none.
TEST(PhotoMetadata, FirstDirectoryAfterThePictureStillGivesTheOrientation)
{
    tarnvell::test::TempFolder folder;
    const uint32_t directory = 200000;
    auto tiff = [&](bool intel, uint16_t orientation, bool cut) {
        auto put = [intel](std::string& out, uint32_t value, int width) {
            for (int i = 0; i < width; ++i)
                out += static_cast<char>(value >> (8 * (intel ? i : width - 1 - i)));
        };
        std::string bytes = intel ? std::string("II*\0", 4) : std::string("MM\0*", 4);
        put(bytes, directory, 4);
        bytes.resize(directory, '\x55'); // the picture
        // One SHORT value per entry, kept in the entry itself.
        auto shortEntry = [&](uint16_t tag, uint16_t value) {
            put(bytes, tag, 2);
            put(bytes, 3, 2); // SHORT
            put(bytes, 1, 4); // one value
            put(bytes, value, 2);
            put(bytes, 0, 2);
        };
        put(bytes, 2, 2); // two entries
        shortEntry(0x0100, 640); // width
        shortEntry(0x0112, orientation);
        put(bytes, 0, 4); // no next directory
        if (cut)
            bytes.resize(directory + 2 + 12 + 6);
        return bytes;
    };
    EXPECT_EQ(ReadPhotoMetadata(folder.write("intel.tif", tiff(true, 6, false))).orientation, 6);
    EXPECT_EQ(ReadPhotoMetadata(folder.write("motorola.tif", tiff(false, 8, false))).orientation, 8);
    EXPECT_EQ(ReadPhotoMetadata(folder.write("odd.tif", tiff(false, 9, false))).orientation, 0);
    EXPECT_EQ(ReadPhotoMetadata(folder.write("cut.tif", tiff(true, 6, true))).orientation, 0);
}
