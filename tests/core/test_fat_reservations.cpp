// On a FAT card (through FUSE) a rename cannot refuse an existing target, so
// the run reserves each target name with an empty file of its own first. What
// another program saves under such a name is never replaced, the run's step
// fails with its reason, and the start after a kill removes only the empty
// files the run itself reserved.
#include "core/BatchRun.h"
#include "core/Reconcile.h"
#include "core/RunJournal.h"
#include "core/RunRecorder.h"
#include "doubles/FakeMainView.h"
#include "doubles/FixedClock.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "platform/FileOps.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarnvell::core::BatchRun;
using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::core::RunJournal;
using tarnvell::core::RunRecorder;
using tarnvell::platform::FileStep;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::test::FakeMainView;
using tarnvell::test::FixedClock;
using tarnvell::test::readFile;
using tarnvell::test::TempFolder;
using tarnvell::test::TestMount;

struct HookGuard {
    explicit HookGuard(std::function<void(FileStep)> hook)
    {
        tarnvell::platform::setFileStepHook(std::move(hook));
    }
    ~HookGuard() { tarnvell::platform::setFileStepHook({}); }
};

// Another program's save: its file written aside, then renamed over the name
// (which on FAT replaces whatever is there).
void saveTheirs(const std::string& path, const std::string& bytes)
{
    const std::string aside = path + ".their-tmp";
    const int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::close(fd), 0);
    ASSERT_EQ(rename(aside.c_str(), path.c_str()), 0);
}

bool exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

struct RenameOnCard {
    JobState state;
    FakeMainView view{state};
    ScriptedMessageBoxes boxes;
    FixedClock clock{QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10))};
    BatchRun run{state, view, view.naming, boxes, clock};

    explicit RenameOnCard(const std::string& folder)
    {
        tarnvell::test::applyStartupDefaults(state, view);
        state.ConfirmMode = 1;
        view.setFirstLine(Field::NamePart, "IMG_");
        view.setFirstLine(Field::Extension, "jpg");
        view.setFirstLine(Field::Digits, "1");
        view.naming.startValueScrolled(1);
        view.list1.add("a.jpg");
        view.list1.add("b.jpg");
        state.SourceFolder = folder;
        state.FileCount = view.list1.count();
        state.Mode = 1;
    }
};

TEST(FatReservations, AFileSavedAtAReservedNameSurvivesAndTheStepFailsWithItsReason)
{
    std::string whyNot;
    const auto card = TestMount::make(TestMount::Kind::Fat, &whyNot, [](const std::string& folder) {
        for (const char* name : {"a.jpg", "b.jpg"}) {
            const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT, 0644);
            ASSERT_EQ(write(fd, name, 5), 5);
            ::close(fd);
        }
    });
    if (!card)
        GTEST_SKIP() << whyNot;
    TempFolder stateDir;
    RunJournal journal(QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
    RenameOnCard prepared(card->folder());
    RunRecorder recorder(&journal, nullptr);
    prepared.run.setObserver(&recorder);
    int reached = 0;
    HookGuard hook([&](FileStep step) {
        if (step == FileStep::BeforeFinalName && reached++ == 0)
            saveTheirs(card->path("IMG_1.jpg"), "their picture");
    });
    prepared.run.execute();

    EXPECT_EQ(readFile(card->path("IMG_1.jpg")), "their picture");
    EXPECT_EQ(readFile(card->path("a.jpg")), "a.jpg");
    EXPECT_EQ(readFile(card->path("IMG_2.jpg")), "b.jpg");
    const tarnvell::core::RunReport& report = recorder.report();
    EXPECT_EQ(report.done, 1);
    EXPECT_EQ(report.failed, 1);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems.front().reason, "同名のファイルが既にあります");
}

// A run killed while it held its reservation of IMG_2.jpg, after another
// program had put its own empty file under IMG_1.jpg (the first step failed on
// it): the next start removes the run's reservation and leaves the other
// program's file.
TEST(FatReservations, TheStartAfterAKillRemovesOnlyTheRunsOwnReservations)
{
    std::string whyNot;
    const auto card = TestMount::make(TestMount::Kind::Fat, &whyNot, [](const std::string& folder) {
        for (const char* name : {"a.jpg", "b.jpg"}) {
            const int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT, 0644);
            ASSERT_EQ(write(fd, name, 5), 5);
            ::close(fd);
        }
    });
    if (!card)
        GTEST_SKIP() << whyNot;
    TempFolder stateDir;
    const QString journalPath = QString::fromStdString(stateDir.path("tarnvell/journal.sqlite"));
    const int status = tarnvell::test::runInChild([&] {
        RunJournal journal(journalPath);
        RenameOnCard prepared(card->folder());
        RunRecorder recorder(&journal, nullptr);
        prepared.run.setObserver(&recorder);
        int reached = 0;
        tarnvell::platform::setFileStepHook([&](FileStep step) {
            if (step != FileStep::BeforeFinalName)
                return;
            if (reached++ == 0)
                saveTheirs(card->path("IMG_1.jpg"), "");
            else
                ::kill(::getpid(), SIGKILL);
        });
        prepared.run.execute();
        return 0;
    });
    ASSERT_EQ(status, -SIGKILL);
    ASSERT_TRUE(exists(card->path("IMG_2.jpg"))); // the run's reservation

    RunJournal journal(journalPath);
    const auto settled = tarnvell::core::reconcileInterruptedRuns(journal);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled.front().leftoversRemoved, 1);
    EXPECT_TRUE(exists(card->path("IMG_1.jpg"))) << "another program's empty file was removed";
    EXPECT_FALSE(exists(card->path("IMG_2.jpg")));
    EXPECT_EQ(readFile(card->path("a.jpg")), "a.jpg");
    EXPECT_EQ(readFile(card->path("b.jpg")), "b.jpg");
}

} // namespace
