// Not a check: draws the thumbnail window サムネイル beside the main window on a
// real X server, for looking at, with the photos of the shared corpus
// (exif/files, read where they are; nothing is renamed). scripts/screenshot.sh
// runs it; TARNVELL_SCREENSHOT names the picture.
#include "ScreenshotDriver.h"
#include "doubles/FixedClock.h"
#include "doubles/RecordingHelpViewer.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "support/TestEnvironment.h"

#include "ui/Renname1.h"
#include "ui/RunSupport.h"
#include "ui/ThumbnailWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tarnvell;

TEST(ThumbnailScreenshot, DISABLED_TheThumbnailWindowWithTheCorpusPhotos)
{
    const char* target = std::getenv("TARNVELL_SCREENSHOT");
    if (!target)
        GTEST_SKIP() << "TARNVELL_SCREENSHOT names the picture to write";
    const QDir corpus(test::sharedCorpus() + QStringLiteral("/exif/files"));
    QStringList photos = corpus.entryList({QStringLiteral("jpg__*")}, QDir::Files, QDir::Name);
    if (photos.isEmpty())
        GTEST_SKIP() << "no photos in " << corpus.path().toStdString();
    // Cameras' pictures, a damaged one and a phone's: a screenful.
    photos = photos.mid(0, 13);
    if (corpus.exists(QStringLiteral("jpg__corrupted.jpg")))
        photos << QStringLiteral("jpg__corrupted.jpg");
    for (const QString& other :
         corpus.entryList({QStringLiteral("heic__*")}, QDir::Files, QDir::Name).mid(0, 2))
        photos << other;

    platform::setHelpFile("tarnvell.hlp");
    // The warning that the types differ is answered unseen.
    platform::ScriptedMessageBoxes boxes;
    platform::RecordingHelpViewer help;
    test::FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    test::TempFolder stateDir;
    test::TempFolder cache;
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.folder()));
    ui::TForm1 form(boxes, help, clock);
    ui::RunSupport support(form, boxes, QString::fromStdString(stateDir.path("journal.sqlite")));
    form.move(0, 0);
    form.show();
    std::vector<std::string> paths;
    for (const QString& photo : photos)
        paths.push_back(QFile::encodeName(corpus.filePath(photo)).toStdString());
    form.selectGivenFiles(paths);
    form.setFirstLine(core::Field::NamePart, "旅行_");
    form.setFirstLine(core::Field::Digits, "3");
    form.setFirstLine(core::Field::StartValue, "1");
    form.setFirstLine(core::Field::Extension, "jpg");

    support.thumbnailsAction()->trigger();
    ui::ThumbnailWindow* window = support.thumbnailWindow();
    ASSERT_NE(window, nullptr);
    window->setGeometry(430, 30, 840, 740);
    // Two tiles selected, as the user picks them for a drag.
    ui::ThumbnailView* view = window->view();
    view->selectionModel()->select(view->model()->index(3, 0), QItemSelectionModel::Select);
    view->selectionModel()->setCurrentIndex(view->model()->index(4, 0),
                                            QItemSelectionModel::Select);
    QSignalSpy made(&window->store(), &list::ThumbnailStore::made);
    while (window->store().pendingCount() > 0 || window->store().cachedCount() == 0)
        if (!made.wait(5000))
            break;
    EXPECT_TRUE(test::saveScreen(target));
}
