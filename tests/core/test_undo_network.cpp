// Undo on a network volume (sshfs over the loopback): a file edited after the
// run without changing its length is the user's newer work. Undo must leave it
// where it is: an edited renamed file keeps its new name, an edited copy is not
// deleted; the files nobody touched are taken back.
#include "core/BatchRun.h"
#include "core/RunJournal.h"
#include "core/RunRecorder.h"
#include "core/Undo.h"
#include "doubles/FakeMainView.h"
#include "doubles/FixedClock.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarnvell::core::BatchRun;
using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::core::RunJournal;
using tarnvell::core::RunRecorder;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::test::FakeMainView;
using tarnvell::test::FixedClock;
using tarnvell::test::readFile;
using tarnvell::test::TempFolder;
using tarnvell::test::TestMount;

struct PreparedRun {
    JobState state;
    FakeMainView view{state};
    ScriptedMessageBoxes boxes;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10))};
    BatchRun run{state, view, view.naming, boxes, clock};

    PreparedRun()
    {
        tarnvell::test::applyStartupDefaults(state, view);
        state.ConfirmMode = 1;
        view.setFirstLine(Field::NamePart, "IMG_");
        view.setFirstLine(Field::Extension, "jpg");
        view.setFirstLine(Field::Digits, "1");
        view.naming.startValueScrolled(1);
    }
};

// A file with an old time, as a camera's photos have.
void writeOld(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::close(fd), 0);
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// An editor saving the same number of bytes into the file, later than the
// run: the write gives it the time of the save.
void editKeepingLength(const std::string& path)
{
    const std::string before = readFile(path);
    const std::string after(before.size(), 'E');
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(pwrite(fd, after.data(), after.size(), 0), static_cast<ssize_t>(after.size()));
    ASSERT_EQ(::close(fd), 0);
    ASSERT_EQ(readFile(path), after);
}

class UndoOnANetworkVolume : public ::testing::TestWithParam<int> {};

TEST_P(UndoOnANetworkVolume, LeavesFilesEditedAfterTheRunAlone)
{
    const int mode = GetParam(); // 1 rename on the volume, 2 copy onto it
    std::string whyNot;
    const std::unique_ptr<TestMount> network = TestMount::make(TestMount::Kind::Sshfs, &whyNot);
    if (!network)
        GTEST_SKIP() << whyNot;
    TempFolder disk;
    TempFolder stateDir;
    const std::string source = mode == 1 ? network->folder() : disk.folder();
    const std::string target = network->folder();
    writeOld(source + "a.jpg", "first picture");
    writeOld(source + "b.jpg", "second picture");

    RunJournal journal(QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
    ASSERT_TRUE(journal.available());
    {
        PreparedRun prepared;
        auto& [state, view, boxes, clock, run] = prepared;
        view.list1.add("a.jpg");
        view.list1.add("b.jpg");
        state.SourceFolder = source;
        state.FileCount = view.list1.count();
        state.Mode = mode;
        state.DestFolder = mode == 1 ? std::string() : target;
        RunRecorder recorder(&journal, nullptr);
        run.setObserver(&recorder);
        run.execute();
    }
    ASSERT_EQ(readFile(target + "IMG_1.jpg"), "first picture");
    ASSERT_EQ(readFile(target + "IMG_2.jpg"), "second picture");

    editKeepingLength(target + "IMG_1.jpg");
    const tarnvell::core::RunReport undo = tarnvell::core::undoLastRun(journal, nullptr);

    // The edited file stays under the name the run gave it, with its edit.
    EXPECT_EQ(readFile(target + "IMG_1.jpg"), std::string(13, 'E'));
    EXPECT_EQ(undo.failed, 1);
    ASSERT_EQ(undo.problems.size(), 1u);
    EXPECT_EQ(undo.problems.front().reason, "実行後に変更されています");
    struct stat info {};
    if (mode == 1) {
        EXPECT_NE(lstat((source + "a.jpg").c_str(), &info), 0) << "the edited file went back";
        EXPECT_EQ(readFile(source + "b.jpg"), "second picture");
    } else {
        EXPECT_EQ(readFile(source + "a.jpg"), "first picture");
    }
    // The untouched one is taken back.
    EXPECT_NE(lstat((target + "IMG_2.jpg").c_str(), &info), 0);
    EXPECT_EQ(undo.done, 1);
}

INSTANTIATE_TEST_SUITE_P(RenameAndCopy, UndoOnANetworkVolume, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& shown) {
                             return std::string(shown.param == 1 ? "Rename" : "Copy");
                         });

} // namespace
