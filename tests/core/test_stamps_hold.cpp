// A time stamp counts as done only when the volume keeps it: the step reads
// the time back. The shooting-time stamp gives each file its shooting time to
// the second wherever the volume keeps seconds; FAT keeps its two-second steps.
#include "core/BatchRun.h"
#include "core/RunRecorder.h"
#include "doubles/FakeMainView.h"
#include "doubles/FixedClock.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "support/ExifFixtures.h"
#include "support/PictureFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarnvell::core::BatchRun;
using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::core::RunRecorder;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::test::FakeMainView;
using tarnvell::test::FixedClock;
using tarnvell::test::TestMount;

// About twenty years before the 2021 stamps below, so a file that merely kept this time can't be
// taken for a stamped one.
constexpr time_t kOldTime = 1000000000;

// Drops the fraction of a second, so comparisons are in whole seconds. If stat fails, the check is
// recorded and the zeroed struct gives 0.
time_t fileTime(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mtim.tv_sec;
}

// A photo shot at an odd second, with an old file time.
void writePhoto(const std::string& path, const char* shot)
{
    tarnvell::test::ExifFields fields;
    fields.dateTimeOriginal = shot;
    const std::string bytes = tarnvell::test::jpegWithExif(
        tarnvell::test::jpegBytes(tarnvell::test::twoColourPicture(16, 12)),
        tarnvell::test::exifTiff(fields));
    // O_EXCL makes a leftover file of that name an error. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::close(fd), 0);
    // Access time, then modification time. They are set after the write and close, because writing
    // would give the file the current time again.
    const struct timespec times[2] = {{kOldTime, 0}, {kOldTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Members are built in the order they are declared, so run must stay below the state, view, boxes
// and clock it is given.
struct StampedRename {
    JobState state;
    FakeMainView view{state};
    ScriptedMessageBoxes boxes;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10))};
    BatchRun run{state, view, view.naming, boxes, clock};
    RunRecorder recorder;

    StampedRename(const std::string& folder, int32_t stampMode)
    {
        // This must come first: it sets four digits, start value 0 and StampMode 1, which the
        // lines below replace. One digit and start value 1 then make the new name IMG_1.jpg.
        tarnvell::test::applyStartupDefaults(state, view);
        state.ConfirmMode = 1;
        view.setFirstLine(Field::NamePart, "IMG_");
        view.setFirstLine(Field::Extension, "jpg");
        view.setFirstLine(Field::Digits, "1");
        view.naming.startValueScrolled(1);
        view.list1.add("photo.jpg");
        state.SourceFolder = folder;
        state.FileCount = view.list1.count();
        state.Mode = 1;
        state.StampMode = stampMode;
        // One second later than the photo's shooting time of 10:15:07, so the second found on the
        // file shows which of the two times was used. Writing to the map directly runs no change
        // handler.
        view.text[Field::GivenDate] = "2021/03/04";
        view.text[Field::GivenTime] = "10:15:08";
        run.setObserver(&recorder);
    }
};

struct Case {
    const char* name;
    TestMount::Kind kind;
    const char* fault; // a rule for the fault-injecting volume
    int32_t stampMode;
    QTime kept;        // the time the file has after the run; invalid: not the stamp's
    const char* reason; // the stamp's failure; empty: done
};

class StampsHold : public ::testing::TestWithParam<Case> {};

TEST_P(StampsHold, TheFileHasTheTimeTheRunReports)
{
    const Case& c = GetParam();
    std::string whyNot;
    const auto volume = TestMount::make(c.kind, &whyNot);
    if (!volume)
        GTEST_SKIP() << whyNot;
    if (c.fault[0] != '\0')
        volume->fault(c.fault);
    writePhoto(volume->path("photo.jpg"), "2021:03:04 10:15:07");
    StampedRename prepared(volume->folder(), c.stampMode);
    prepared.run.execute();

    const std::string renamed = volume->path("IMG_1.jpg");
    const tarnvell::core::RunReport& report = prepared.recorder.report();
    // The rename counts as done even when its stamp fails; the failure appears only among the
    // problems.
    EXPECT_EQ(report.done, 1);
    // A valid time must match to the second, read as local time. Otherwise the file must be more
    // than 2 seconds from 10:15:08, which also rules out 10:15:07 and 10:15:06.
    if (c.kept.isValid())
        EXPECT_EQ(fileTime(renamed), QDateTime(QDate(2021, 3, 4), c.kept).toSecsSinceEpoch());
    else // the time the file had, or the one its renaming gave it (fusefat)
        EXPECT_GT(std::abs(fileTime(renamed)
                           - QDateTime(QDate(2021, 3, 4), QTime(10, 15, 8)).toSecsSinceEpoch()),
                  2) << "never the stamp's";
    if (c.reason[0] == '\0') {
        // The streamed text is evaluated only when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(report.problems.empty())
            << report.problems.front().path << ": " << report.problems.front().reason;
        EXPECT_TRUE(prepared.boxes.shown().empty());
    } else {
        ASSERT_EQ(report.problems.size(), 1u);
        EXPECT_EQ(report.problems.front().reason, std::string("タイムスタンプ: ") + c.reason);
        ASSERT_EQ(prepared.boxes.shown().size(), 1u);
        // The message names the file by its new path, since the stamp follows the rename.
        EXPECT_EQ(prepared.boxes.shown().front().text,
                  renamed + "　のタイムスタンプの変更に失敗しました。");
    }
}

// In the coarse case 10:15:07 comes back as 10:15:06 and still counts as done. Case names become
// test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Volumes, StampsHold,
    ::testing::Values(
        Case{"ShootingTimeToTheSecondOnTmpfs", TestMount::Kind::RoomyTmpfs, "", 4,
             QTime(10, 15, 7), ""},
        Case{"ShootingTimeInTwoSecondStepsWhereTheVolumeKeepsThose", TestMount::Kind::Faulty,
             "utimens coarse times=0", 4, QTime(10, 15, 6), ""},
        Case{"GivenTimeOnTmpfs", TestMount::Kind::RoomyTmpfs, "", 3, QTime(10, 15, 8), ""},
        Case{"AFatVolumeThatIgnoresTheTimeFailsTheStamp", TestMount::Kind::Fat, "", 3, QTime(),
             "このドライブは新しい日時を保持しませんでした"},
        Case{"AFatVolumeThatIgnoresTheShootingTimeFailsTheStamp", TestMount::Kind::Fat, "", 4,
             QTime(), "このドライブは新しい日時を保持しませんでした"}),
    [](const ::testing::TestParamInfo<Case>& shown) { return std::string(shown.param.name); });

} // namespace
