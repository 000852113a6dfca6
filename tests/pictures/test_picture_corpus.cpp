// The picture loaders over the shared corpus of real-world pictures (JPEG, BMP,
// WMF, damaged ones included), against an independent reader's verdict in
// expected.tsv: every file it finds valid is shown at its size, and the damaged
// files this program refuses stay refused. The corpus is not part of the
// project; without it the tests are skipped.
#include "platform/pictures/BitmapPicture.h"
#include "platform/pictures/JpegPicture.h"
#include "platform/pictures/MetafilePicture.h"
#include "platform/pictures/PictureError.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tarnvell::platform;

namespace {

struct Expected {
    std::string name;
    std::string kind;
    std::string validity; // valid, questionable or invalid
    QSize size;
};

QString corpusFolder()
{
    return tarnvell::test::sharedCorpus();
}

std::vector<Expected> expectedFiles(const QString& folder)
{
    std::vector<Expected> files;
    QFile table(folder + "/expected.tsv");
    if (!table.open(QIODevice::ReadOnly))
        return files;
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().trimmed().split('\t');
        if (fields.size() < 5 || fields[0].startsWith('#'))
            continue;
        files.push_back(Expected{fields[0].toStdString(), fields[1].toStdString(),
                                 fields[2].toStdString(),
                                 QSize(fields[3].toInt(), fields[4].toInt())});
    }
    return files;
}

// The box the preview fits a picture into.
QSize previewFit(QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    if (size.width() > size.height())
        return QSize(220, std::max(1, size.height() * 220 / size.width()));
    return QSize(std::max(1, size.width() * 180 / size.height()), 180);
}

// Loads the file fully, as the preview does; the picture's size, or an empty
// size with the reason when the loader refuses it.
QSize load(const Expected& file, const std::string& path, std::string* refusal)
{
    try {
        if (file.kind == "jpg") {
            JpegPicture picture(path);
            const QImage image = picture.decode(previewFit(picture.size()));
            if (image.isNull())
                throw PictureError("no picture");
            return picture.size();
        }
        if (file.kind == "bmp") {
            const BitmapPicture picture(path);
            return picture.size();
        }
        const MetafilePicture picture(path);
        const QSize size = picture.sizeAt(96);
        if (!previewFit(size).isEmpty())
            picture.render(previewFit(size));
        return size;
    } catch (const PictureError& error) {
        *refusal = error.what();
        return {};
    }
}

// Damaged files this program refuses (listed by name in the test data); a
// change that starts showing one of them must be a deliberate one. Other
// damaged files are shown as far as they decode, as the system's readers do.
const std::set<std::string>& knownRefusals()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> result;
        QFile list(QStringLiteral(TARNVELL_TESTDATA "/picture_corpus_refused.txt"));
        if (list.open(QIODevice::ReadOnly))
            while (!list.atEnd())
                result.insert(list.readLine().trimmed().toStdString());
        return result;
    }();
    return names;
}

class PictureCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(PictureCorpus, ValidFilesShowAtTheirSizeAndDamagedOnesStayRefused)
{
    const QString folder = corpusFolder();
    if (!QFileInfo(folder + "/expected.tsv").isFile())
        GTEST_SKIP() << "no picture corpus at " << folder.toStdString()
                     << " (../shared/corpus beside the repository)";
    ASSERT_FALSE(knownRefusals().empty()) << "no list of refused corpus files";
    const std::string kind = GetParam();
    int valid = 0;
    int refusedDamaged = 0;
    for (const Expected& file : expectedFiles(folder)) {
        if (file.kind != kind)
            continue;
        const std::string path =
            QFile::encodeName(folder + "/files/" + QString::fromStdString(kind) + "/" +
                              QString::fromStdString(file.name))
                .toStdString();
        std::string refusal;
        const QSize size = load(file, path, &refusal);
        if (file.validity == "valid") {
            ++valid;
            EXPECT_TRUE(refusal.empty()) << file.name << " refused: " << refusal;
            if (refusal.empty()) {
                EXPECT_EQ(size, file.size) << file.name;
            }
        } else if (knownRefusals().count(file.name)) {
            refusedDamaged += refusal.empty() ? 0 : 1;
            EXPECT_FALSE(refusal.empty()) << file.name << " is damaged but shown at "
                                          << size.width() << " x " << size.height();
        }
    }
    EXPECT_GT(valid, 0) << "no valid " << kind << " file in the corpus table";
    RecordProperty("valid", valid);
    RecordProperty("refusedDamaged", refusedDamaged);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PictureCorpus, ::testing::Values("jpg", "bmp", "wmf"));

} // namespace
