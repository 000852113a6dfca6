// The desktop's shared thumbnail cache as the thumbnail maker reads and writes
// it: another program's thumbnail serves while it is valid, a stale one is made
// anew, ours reads back by a file manager's rules, and a file recorded as one
// that cannot be drawn is not tried again until it changes.
#include "doubles/PhotoFiles.h"
#include "platform/pictures/Thumbnails.h"
#include "support/PictureFixtures.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <sys/time.h>
#include <thread>
#include <utility>
#include <vector>

using namespace tarnvell::platform;
using namespace tarnvell::test;

namespace {

// The URI and cache name as a file manager (GLib's g_filename_to_uri) makes
// them, written out independently of the maker's own code.
std::string managerUri(const std::string& path)
{
    return "file://"
        + QByteArray::fromStdString(path).toPercentEncoding("/!$&'()*+,:=@").toStdString();
}

std::string managerName(const std::string& path)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(managerUri(path)),
                                    QCryptographicHash::Md5)
               .toHex()
               .toStdString()
        + ".png";
}

qint64 mtimeOf(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<qint64>(info.st_mtime) : -1;
}

void setMtime(const std::string& path, time_t seconds)
{
    const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0);
}

QImage solid(QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

QColor centreOf(const QImage& picture)
{
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// The PNG's chunk types and, for tEXt chunks, key and value, in file order.
struct Chunk {
    std::string type;
    std::string key;
    std::string value;
};

std::vector<Chunk> chunksOf(const std::string& png)
{
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(png[i])); };
        const uint32_t length = (byte(at) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
        Chunk chunk{png.substr(at + 4, 4), {}, {}};
        if (chunk.type == "tEXt") {
            const std::string body = png.substr(at + 8, length);
            const size_t zero = body.find('\0');
            chunk.key = body.substr(0, zero);
            chunk.value = zero == std::string::npos ? std::string() : body.substr(zero + 1);
        }
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

class ThumbnailCacheTest : public ::testing::Test {
protected:
    TempFolder dir;
    // A folder name a URI must escape: a space, a percent sign, Japanese.
    const std::string photos = dir.makeDir("写真 100%");
    const std::string cache = dir.path("cache/thumbnails");

    std::string photo(const std::string& name, const QImage& picture, QSize exifThumbnail = QSize())
    {
        const std::string path = photos + "/" + name;
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cameraJpeg(picture, 1, exifThumbnail));
        return path;
    }

    // A thumbnail as another program writes it: Qt's PNG writer with the
    // standard's two keys.
    void otherProgramsThumbnail(const std::string& path, const char* size, const QImage& picture,
                                qint64 mtime)
    {
        QImage thumbnail = picture;
        thumbnail.setText("Thumb::URI", QString::fromStdString(managerUri(path)));
        thumbnail.setText("Thumb::MTime", QString::number(mtime));
        thumbnail.setText("Software", "another viewer");
        ASSERT_TRUE(makeFolder(cache + "/" + size));
        ASSERT_TRUE(thumbnail.save(QString::fromStdString(cache + "/" + size + "/" + managerName(path)), "png"));
    }

    static bool makeFolder(const std::string& folder)
    {
        return QDir().mkpath(QString::fromStdString(folder));
    }
};

TEST_F(ThumbnailCacheTest, AnotherProgramsValidThumbnailIsUsedWithoutDecodingTheFile)
{
    const std::string path = photo("a.jpg", solid(QSize(400, 300), Qt::red));
    otherProgramsThumbnail(path, "normal", solid(QSize(128, 96), Qt::blue), mtimeOf(path));

    for (const auto& [edge, size] : {std::pair{128, QSize(128, 96)}, {100, QSize(100, 75)}}) {
        SCOPED_TRACE(edge);
        const Thumbnail thumbnail = makeThumbnail(path, edge, cache);
        EXPECT_TRUE(thumbnail.fromCache);
        EXPECT_EQ(thumbnail.typeLabel, "JPEG");
        EXPECT_EQ(thumbnail.image.size(), size);
        EXPECT_TRUE(closeColour(centreOf(thumbnail.image), Qt::blue));
    }
    // A tile above 128 pixels needs the large size, which is not there: drawn.
    const Thumbnail large = makeThumbnail(path, 256, cache);
    EXPECT_FALSE(large.fromCache);
    EXPECT_EQ(large.image.size(), QSize(256, 192));
    EXPECT_TRUE(closeColour(centreOf(large.image), Qt::red));
    // ...and now a small tile is served from the large one as well.
    otherProgramsThumbnail(path, "normal", solid(QSize(128, 96), Qt::blue), mtimeOf(path) - 1);
    const Thumbnail fromLarge = makeThumbnail(path, 128, cache);
    EXPECT_TRUE(fromLarge.fromCache);
    EXPECT_EQ(fromLarge.image.size(), QSize(128, 96));
    EXPECT_TRUE(closeColour(centreOf(fromLarge.image), Qt::red));
}

TEST_F(ThumbnailCacheTest, AStaleThumbnailIsMadeAnewAndReplaced)
{
    const std::string path = photo("a.jpg", solid(QSize(400, 300), Qt::red));
    const qint64 mtime = mtimeOf(path);
    otherProgramsThumbnail(path, "normal", solid(QSize(128, 96), Qt::blue), mtime - 60);

    const Thumbnail thumbnail = makeThumbnail(path, 128, cache);
    EXPECT_FALSE(thumbnail.fromCache);
    EXPECT_TRUE(closeColour(centreOf(thumbnail.image), Qt::red));
    const QImage replaced(QString::fromStdString(cache + "/normal/" + managerName(path)));
    EXPECT_EQ(replaced.text("Thumb::MTime").toLongLong(), mtime);
    EXPECT_TRUE(closeColour(centreOf(replaced), Qt::red));

    // Changing the photo (a new modification time) makes it stale again.
    QFile::remove(QString::fromStdString(path));
    photo("a.jpg", solid(QSize(400, 300), Qt::green));
    setMtime(path, static_cast<time_t>(mtime + 5));
    const Thumbnail changed = makeThumbnail(path, 128, cache);
    EXPECT_FALSE(changed.fromCache);
    EXPECT_TRUE(closeColour(centreOf(changed.image), Qt::green));
    EXPECT_TRUE(makeThumbnail(path, 128, cache).fromCache);
}

TEST_F(ThumbnailCacheTest, AThumbnailWithoutTheStandardsKeysOrOfAnotherFileIsNotUsed)
{
    const std::string path = photo("a.jpg", solid(QSize(400, 300), Qt::red));
    const std::string other = photo("b.jpg", solid(QSize(400, 300), Qt::red));
    const std::string entry = cache + "/normal/" + managerName(path);
    ASSERT_TRUE(makeFolder(cache + "/normal"));
    // No keys at all; then the keys of another file under this file's name.
    ASSERT_TRUE(solid(QSize(128, 96), Qt::blue).save(QString::fromStdString(entry), "png"));
    EXPECT_FALSE(makeThumbnail(path, 128, cache).fromCache);
    QImage foreign = solid(QSize(128, 96), Qt::blue);
    foreign.setText("Thumb::URI", QString::fromStdString(managerUri(other)));
    foreign.setText("Thumb::MTime", QString::number(mtimeOf(path)));
    ASSERT_TRUE(foreign.save(QString::fromStdString(entry), "png"));
    const Thumbnail thumbnail = makeThumbnail(path, 128, cache);
    EXPECT_FALSE(thumbnail.fromCache);
    EXPECT_TRUE(closeColour(centreOf(thumbnail.image), Qt::red));
}

TEST_F(ThumbnailCacheTest, OursReadsBackByAFileManagersRules)
{
    // No cache folder yet: it is made, readable by the owner alone.
    const std::string path = photo("IMG 1.jpg", twoColourPicture(1000, 750));
    setMtime(path, 1700000000);
    ASSERT_FALSE(makeThumbnail(path, 200, cache).fromCache);

    const std::string entry = cache + "/large/" + managerName(path);
    ASSERT_TRUE(exists(entry)) << entry;
    struct stat info {};
    ASSERT_EQ(stat(entry.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    for (const std::string& folder : {cache, cache + "/large"}) {
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
    // Only the entry is left in its folder: the temporary was renamed.
    EXPECT_EQ(namesIn(cache + "/large"), std::set<std::string>{managerName(path)});

    QImageReader reader(QString::fromStdString(entry), "png");
    const QImage thumbnail = reader.read();
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_EQ(thumbnail.size(), QSize(256, 192));
    EXPECT_TRUE(closeColour(thumbnail.pixelColor(20, 96), Qt::red));
    EXPECT_TRUE(closeColour(thumbnail.pixelColor(236, 96), Qt::blue));
    // The keys stand in plain tEXt chunks before the picture data.
    std::map<std::string, std::string> keys;
    bool beforeData = true;
    for (const Chunk& chunk : chunksOf(readFile(entry))) {
        if (chunk.type == "IDAT")
            beforeData = false;
        if (chunk.type == "tEXt") {
            EXPECT_TRUE(beforeData) << chunk.key;
            keys[chunk.key] = chunk.value;
        }
    }
    EXPECT_EQ(keys["Thumb::URI"], managerUri(path));
    EXPECT_EQ(keys["Thumb::URI"].find("%E5%86%99%E7%9C%9F%20100%25/IMG%201.jpg") != std::string::npos, true)
        << keys["Thumb::URI"];
    EXPECT_EQ(keys["Thumb::MTime"], "1700000000");
    EXPECT_EQ(keys["Thumb::Size"], std::to_string(readFile(path).size()));
    EXPECT_EQ(keys["Thumb::Mimetype"], "image/jpeg");
    EXPECT_EQ(keys["Software"], "Tarnvell " TARNVELL_VERSION);

    // The next request takes it from the cache, at the size asked.
    const Thumbnail again = makeThumbnail(path, 200, cache);
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(again.image.size(), QSize(200, 150));
}

TEST_F(ThumbnailCacheTest, TheCacheSizeFollowsTheEdge)
{
    for (const auto& [edge, folder, side] :
         {std::tuple{1, "normal", 128}, {128, "normal", 128}, {129, "large", 256}, {256, "large", 256},
          {257, "x-large", 512}, {512, "x-large", 512}, {513, "xx-large", 1024}, {5000, "xx-large", 1024}}) {
        EXPECT_STREQ(thumbnailSizeFor(edge).folder, folder) << edge;
        EXPECT_EQ(thumbnailSizeFor(edge).edge, side) << edge;
    }
}

TEST_F(ThumbnailCacheTest, AFileThatCannotBeDrawnIsRecordedAndNotTriedAgainUntilItChanges)
{
    // A photo overwritten with zeros but for its first bytes (as a card may
    // leave it): a JPEG by those bytes, no picture, the same length.
    const QByteArray good = cameraJpeg(solid(QSize(40, 30), Qt::red), 1, QSize());
    const QByteArray bad = good.left(3) + QByteArray(good.size() - 3, '\0');
    const std::string path = photos + "/broken.jpg";
    dir.write("写真 100%/broken.jpg", bad.toStdString());

    const Thumbnail first = makeThumbnail(path, 128, cache);
    EXPECT_TRUE(first.image.isNull());
    EXPECT_EQ(first.typeLabel, "JPEG");
    EXPECT_FALSE(first.fromCache);
    EXPECT_EQ(thumbnailFailFolder(), "fail/tarnvell-" TARNVELL_VERSION);
    const std::string failEntry = cache + "/fail/tarnvell-" TARNVELL_VERSION "/" + managerName(path);
    ASSERT_TRUE(exists(failEntry));
    const QImage recorded(QString::fromStdString(failEntry));
    EXPECT_EQ(recorded.text("Thumb::URI").toStdString(), managerUri(path));
    const qint64 mtime = mtimeOf(path);
    EXPECT_EQ(recorded.text("Thumb::MTime").toLongLong(), mtime);
    EXPECT_FALSE(exists(cache + "/normal/" + managerName(path)));

    const Thumbnail second = makeThumbnail(path, 128, cache);
    EXPECT_TRUE(second.fromCache);
    EXPECT_TRUE(second.image.isNull());
    EXPECT_EQ(second.typeLabel, "JPEG");

    // The record holds while the file's time and length are the same, even
    // where the file could now be drawn: it is not read at all.
    dir.write("写真 100%/broken.jpg", good.toStdString());
    setMtime(path, static_cast<time_t>(mtime));
    EXPECT_TRUE(makeThumbnail(path, 128, cache).image.isNull());
    // Changed (a new modification time), the file is drawn again.
    setMtime(path, static_cast<time_t>(mtime + 10));
    const Thumbnail drawn = makeThumbnail(path, 128, cache);
    EXPECT_FALSE(drawn.fromCache);
    EXPECT_EQ(drawn.image.size(), QSize(40, 30));
}

TEST_F(ThumbnailCacheTest, TwoThreadsMakingTheSameThumbnailsLeaveOneValidEntryEach)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i)
        paths.push_back(photo("p" + std::to_string(i) + ".jpg", twoColourPicture(300 + i, 200)));
    // Both threads take every photo, in opposite orders, so they meet halfway.
    std::atomic<int> drawn{0};
    const auto work = [&](bool reversed) {
        for (size_t i = 0; i < paths.size(); ++i)
            if (!makeThumbnail(paths[reversed ? paths.size() - 1 - i : i], 128, cache).image.isNull())
                ++drawn;
    };
    std::thread other(work, true);
    work(false);
    other.join();
    EXPECT_EQ(drawn, 24);
    std::set<std::string> expected;
    for (const std::string& path : paths) {
        expected.insert(managerName(path));
        const QImage entry(QString::fromStdString(cache + "/normal/" + managerName(path)));
        EXPECT_EQ(entry.text("Thumb::URI").toStdString(), managerUri(path));
        EXPECT_TRUE(makeThumbnail(path, 128, cache).fromCache);
    }
    EXPECT_EQ(namesIn(cache + "/normal"), expected);
}

TEST_F(ThumbnailCacheTest, FilesInsideTheCacheAreDrawnButNeverCached)
{
    ASSERT_TRUE(makeFolder(cache + "/normal"));
    const std::string inside = cache + "/normal/picture.jpg";
    QFile file(QString::fromStdString(inside));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cameraJpeg(solid(QSize(40, 30), Qt::red), 1, QSize()));
    file.close();
    EXPECT_FALSE(makeThumbnail(inside, 128, cache).image.isNull());
    EXPECT_FALSE(makeThumbnail(cache + "/./normal/../normal/picture.jpg", 128, cache).image.isNull());
    EXPECT_EQ(namesIn(cache + "/normal"), std::set<std::string>{"picture.jpg"});
    EXPECT_EQ(namesIn(cache), (std::set<std::string>{"normal"}));
}

TEST_F(ThumbnailCacheTest, ACacheThatCannotBeWrittenStillGivesThePicture)
{
    // The cache's place is taken by a plain file.
    dir.write("cache", "not a folder");
    const std::string path = photo("a.jpg", solid(QSize(400, 300), Qt::red));
    const Thumbnail thumbnail = makeThumbnail(path, 128, cache);
    EXPECT_EQ(thumbnail.image.size(), QSize(128, 96));
    EXPECT_EQ(readFile(dir.path("cache")), "not a folder");
}

TEST_F(ThumbnailCacheTest, WithoutACacheFolderNothingIsStored)
{
    const std::string path = photo("a.jpg", solid(QSize(400, 300), Qt::red));
    EXPECT_EQ(makeThumbnail(path, 128, "").image.size(), QSize(128, 96));
    EXPECT_FALSE(exists(cache));
}

TEST(ThumbnailUri, IsTheFileManagersUriOfTheCleanAbsolutePath)
{
    const std::string invalidUtf8 = "/p/\xff\xfe.jpg";
    for (const auto& [path, uri] : {
             std::pair<std::string, std::string>{"/home/u/a.jpg", "file:///home/u/a.jpg"},
             {"/home/u/my photo#1?.jpg", "file:///home/u/my%20photo%231%3F.jpg"},
             {"/p/a+b,c;d=e@f:g&h$i!j~k'l(m)n*o.jpg", "file:///p/a+b,c%3Bd=e@f:g&h$i!j~k'l(m)n*o.jpg"},
             {"/p/100%[x]{y}<z>\"|\\^`.jpg", "file:///p/100%25%5Bx%5D%7By%7D%3Cz%3E%22%7C%5C%5E%60.jpg"},
             {"/p/写真.jpg", "file:///p/%E5%86%99%E7%9C%9F.jpg"},
             {invalidUtf8, "file:///p/%FF%FE.jpg"},
             {"/p//q/./r/../s.jpg", "file:///p/q/s.jpg"},
         }) {
        EXPECT_EQ(thumbnailUri(path), uri) << path;
        if (path.find("//") == std::string::npos) {
            EXPECT_EQ(managerUri(path), uri) << path;
        }
    }
    // The freedesktop standard's own example.
    EXPECT_EQ(thumbnailFileName("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");

    TempFolder dir;
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.folder())));
    EXPECT_EQ(thumbnailUri("sub/a.jpg"), managerUri(dir.path("sub/a.jpg")));
    QDir::setCurrent(current);
}

TEST(DesktopThumbnailFolder, IsUnderTheUsersCacheFolder)
{
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/home/someone");
    qputenv("XDG_CACHE_HOME", "/var/cache-of-someone");
    EXPECT_EQ(desktopThumbnailFolder(), "/var/cache-of-someone/thumbnails");
    qputenv("XDG_CACHE_HOME", "relative/is/ignored");
    EXPECT_EQ(desktopThumbnailFolder(), "/home/someone/.cache/thumbnails");
    qunsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(desktopThumbnailFolder(), "/home/someone/.cache/thumbnails");
    qputenv("HOME", home);
    if (!cacheHome.isNull())
        qputenv("XDG_CACHE_HOME", cacheHome);
}

} // namespace
