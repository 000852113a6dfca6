// Photos by the moment they were taken, through the real main window: thirty
// photos whose file times are the order they were copied in, numbered by the
// date order with the menu item "日時順に撮影日時を使う" on and off, and a copy
// run stamped with each photo's shooting time, then taken back.
#include "Form1Fixture.h"
#include "platform/PhotoMetadata.h"
#include "support/ExifFixtures.h"
#include "support/PictureFixtures.h"
#include "support/TestEnvironment.h"
#include "ui/ResultsWindow.h"
#include "ui/RunSupport.h"
#include "ui/controls/EditField.h"
#include "ui/controls/MemoField.h"
#include "ui/controls/ListBoxControl.h"
#include "ui/controls/RadioGroup.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/stat.h>

namespace tarnvell::test {
namespace {

// 30 and 7 share no factor, so i * 7 % 30 gives each minute from 0 to 29 exactly once. A multiple
// of 7 here would give several photos the same minute and break the checks that photo k was taken
// at minute k.
constexpr int kPhotos = 30;

// Photo i was taken (i * 7) % 30 minutes after 10:00, at an even second, and
// copied i-th: its file time is i minutes after the copying began.
QDateTime shotOf(int i)
{
    // For i = 13, 13 * 7 = 91 and 91 % 30 = 1, and 13 % 3 = 1 adds two seconds, so the photo was
    // taken at 10:01:02.
    return localTime(2023, 8, 1, 10, 0, 0).addSecs(60 * ((i * 7) % kPhotos) + 2 * (i % 3));
}

std::string photoName(int i)
{
    // Counting from 100 keeps the numbers at three digits, photo100 to photo129, so that name
    // order and index order agree.
    return "photo" + std::to_string(100 + i) + ".jpg";
}

time_t fileTime(const std::string& path)
{
    // The structure starts zeroed, so when stat fails the test is marked as failed and the
    // function still returns a defined value, 0.
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_mtim.tv_sec;
}

class ShootingTimeWindowTest : public Form1Fixture {
protected:
    ShootingTimeWindowTest()
    {
        support = std::make_unique<ui::RunSupport>(
            *form, boxes, QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
        // All the photos share one encoded picture; they differ in their EXIF date and their file
        // time, the two things the date order can go by.
        const std::string jpeg = jpegBytes(twoColourPicture(32, 24));
        for (int i = 0; i < kPhotos; ++i) {
            ExifFields fields;
            // EXIF writes the date with colons between year, month and day, as in 2023:08:01
            // 10:01:02.
            fields.dateTimeOriginal =
                shotOf(i).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toStdString();
            fields.make = "Apple";
            fields.model = "iPhone 13";
            const std::string path = files.write(photoName(i), jpegWithExif(jpeg, exifTiff(fields)));
            // The file time is set after the write, because writing the file would itself set it
            // to the present moment.
            setFileTime(path, localTime(2024, 1, 2, 3, 0, 0).addSecs(60 * i));
        }
    }

    static void setFileTime(const std::string& path, const QDateTime& local)
    {
        // Access and modification time both get whole seconds with no nanoseconds, so fileTime can
        // be compared exactly with toSecsSinceEpoch.
        const timespec times[2] = {{local.toSecsSinceEpoch(), 0}, {local.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // The files chosen in name order, as the dialog gives them, then "日時正順" picked.
    void selectAndSortByDate(const std::vector<std::string>& names)
    {
        // The list, the state and the memos are all filled before the sort button is clicked,
        // since the sorting works on the files listed at that moment.
        form->ListBox1->entries().clear();
        for (const std::string& name : names)
            form->ListBox1->entries().add(name);
        state().FileCount = static_cast<int32_t>(names.size());
        state().SourceFolder = files.folder();
        form->setFirstLine(core::Field::SourceFolder, form->minimizeName(files.folder(), 250));
        form->setFirstLine(core::Field::FileCount, std::to_string(names.size()));
        form->setFirstLine(core::Field::NamePart, "IMG_");
        form->setFirstLine(core::Field::Extension, "jpg");
        form->N1->trigger(); // no questions
        // Picking button 0 first makes the click on button 5 a change of choice, also when a test
        // calls this helper a second time with 5 still checked.
        QTest::mouseClick(form->RadioGroup2->button(0), Qt::LeftButton);
        QTest::mouseClick(form->RadioGroup2->button(5), Qt::LeftButton); // 日時正順
        ASSERT_EQ(state().SortMode, 5);
    }

    std::vector<std::string> allPhotos() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < kPhotos; ++i)
            names.push_back(photoName(i));
        return names;
    }

    // Declared before support, so the folder with the journal is still there when support is
    // destroyed.
    TempFolder stateDir{TempFolder::InMemory};
    TempFolder files;
    std::unique_ptr<ui::RunSupport> support;
};

TEST_F(ShootingTimeWindowTest, TheMenuItemIsOffAtStartAndSitsInTheSortMenu)
{
    auto* menu = form->findChild<QMenu*>(QStringLiteral("SortMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "ソート(&O)");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0], form->UseShootingTime);
    EXPECT_EQ(form->UseShootingTime->text(), "日時順に撮影日時を使う(&S)");
    EXPECT_TRUE(form->UseShootingTime->isCheckable());
    EXPECT_FALSE(form->UseShootingTime->isChecked());
    EXPECT_FALSE(state().DateOrderByShootingTime);
}

TEST_F(ShootingTimeWindowTest, TheChoiceIsRememberedForTheNextStartInTheSettingsFile)
{
    const QString path = QString::fromStdString(stateDir.path("config/tarnvell/tarnvell.conf"));
    platform::Preferences preferences(path);
    form->setPreferences(preferences);
    EXPECT_FALSE(form->UseShootingTime->isChecked()); // nothing remembered yet

    // The item by its access keys: Alt+O opens the menu, S checks it.
    form->show();
    // The access keys reach the menu bar only in the active window, so the test activates the form
    // and waits for it before sending Alt+O.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_O, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(menu, Qt::Key_S);
    EXPECT_TRUE(state().DateOrderByShootingTime);
    // The settings file must exist while the form is still open: the choice is written when the
    // item changes, not at closing.
    EXPECT_TRUE(QFile::exists(path));

    // Each round makes a fresh form, as a new start would. The first finds the item on and
    // switches it off, and the second must find it off, so both values are seen to be stored.
    for (bool remembered : {true, false}) {
        SCOPED_TRACE(remembered);
        ui::TForm1 next(boxes, help, clock);
        platform::Preferences read(path);
        next.setPreferences(read);
        EXPECT_EQ(next.UseShootingTime->isChecked(), remembered);
        EXPECT_EQ(next.state().DateOrderByShootingTime, remembered);
        if (remembered)
            next.UseShootingTime->trigger(); // off again, for the next start
    }
}

TEST_F(ShootingTimeWindowTest, NumbersInShootingOrderWithTheItemOnAndInFileTimeOrderWithItOff)
{
    form->UseShootingTime->trigger();
    ASSERT_TRUE(state().DateOrderByShootingTime);
    selectAndSortByDate(allPhotos());
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    for (int k = 0; k < kPhotos; ++k) {
        // IMG_000k is the k-th photo taken.
        const platform::PhotoMetadata m =
            platform::ReadPhotoMetadata(files.path("IMG_" + QString::number(k).rightJustified(4, '0').toStdString() + ".jpg"));
        // The shooting time is dereferenced on the next line, so a file that is missing or has
        // none must end the test here.
        ASSERT_TRUE(m.shot) << k;
        EXPECT_EQ(m.shot->local().time().minute(), k);
    }
    // Undo gives the photos their old names back, which the second selection below needs, since it
    // lists them by those names.
    support->undoAction()->trigger();
    ASSERT_TRUE(exists(files.path(photoName(0))));

    form->UseShootingTime->trigger();
    ASSERT_FALSE(state().DateOrderByShootingTime);
    selectAndSortByDate(allPhotos());
    QTest::mouseClick(form->Button3, Qt::LeftButton);
    for (int k = 0; k < kPhotos; ++k) {
        // IMG_000k is the k-th photo copied: its file time says so.
        const std::string renamed =
            files.path("IMG_" + QString::number(k).rightJustified(4, '0').toStdString() + ".jpg");
        // A rename leaves the file time alone, so it still tells which photo stands behind the new
        // name: IMG_0005 must carry 03:05.
        EXPECT_EQ(fileTime(renamed), localTime(2024, 1, 2, 3, 0, 0).addSecs(60 * k).toSecsSinceEpoch());
    }
}

TEST_F(ShootingTimeWindowTest, TurningTheItemOnReordersTheDateOrderShown)
{
    // The sort button is not clicked again after the item is turned on, so the list has to reorder
    // by itself. Photo 0 comes first in both orders, and only the second place shows the change.
    selectAndSortByDate(allPhotos());
    EXPECT_EQ(form->ListBox1->entries().item(0), photoName(0)); // copied first
    form->UseShootingTime->trigger();
    EXPECT_EQ(form->ListBox1->entries().item(0), photoName(0)); // taken first too
    EXPECT_EQ(form->ListBox1->entries().item(1), photoName(13)); // 13 * 7 % 30 == 1
}

TEST_F(ShootingTimeWindowTest, CopyStampsEachCopyWithItsShootingTimeAndUndoTakesThemBack)
{
    // This picture has no EXIF data and becomes the thirty-first file, the one that can be copied
    // but not stamped.
    files.write("plain.jpg", jpegBytes(twoColourPicture(32, 24)));
    TempFolder dest;
    form->CopyC2->trigger();
    form->Edit1->setTextBytes(dest.folder());
    QTest::mouseClick(form->RadioGroup1->button(3), Qt::LeftButton); // 撮影日時
    ASSERT_EQ(state().StampMode, core::StampShootingTime);
    EXPECT_EQ(form->RadioGroup1->button(3)->text(), "撮影日時");
    EXPECT_EQ(form->Label10->text(), "撮影日時");
    EXPECT_FALSE(form->Memo10->isEnabled());

    std::vector<std::string> names = allPhotos();
    names.push_back("plain.jpg");
    selectAndSortByDate(names);
    QTest::mouseClick(form->Button3, Qt::LeftButton);

    // The plain JPEG has no shooting time: the time stamp failure box, and the
    // reason in the results window.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, platform::MsgKind::Warning);
    EXPECT_NE(boxes.shown()[0].text.find("　のタイムスタンプの変更に失敗しました。"), std::string::npos);
    support->resultsAction()->trigger();
    QTreeWidget* list = support->results().list();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "タイムスタンプ: 撮影日時が記録されていません");

    int stamped = 0;
    // The test does not assume which number the plain picture got. It goes through all 31 copies
    // and passes over any without a shooting time; the count of 30 afterwards makes sure that only
    // that one was passed over.
    for (int k = 0; k < kPhotos + 1; ++k) {
        const std::string copy =
            dest.path("IMG_" + QString::number(k).rightJustified(4, '0').toStdString() + ".jpg");
        const platform::PhotoMetadata m = platform::ReadPhotoMetadata(copy);
        if (!m.shot)
            continue;
        ++stamped;
        EXPECT_EQ(fileTime(copy), m.shot->local().toSecsSinceEpoch()) << copy;
    }
    EXPECT_EQ(stamped, kPhotos);

    support->undoAction()->trigger();
    for (int k = 0; k < kPhotos + 1; ++k)
        EXPECT_FALSE(exists(
            dest.path("IMG_" + QString::number(k).rightJustified(4, '0').toStdString() + ".jpg")));
    // The originals must come out of the copy and the undo with their own file times, not the
    // shooting times given to the copies.
    EXPECT_EQ(fileTime(files.path(photoName(0))), localTime(2024, 1, 2, 3, 0, 0).toSecsSinceEpoch());
}

} // namespace
} // namespace tarnvell::test
