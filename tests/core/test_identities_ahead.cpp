// A run's plan takes its sources' identities from the statuses read ahead
// after the selection: whatever happened to a file between the selection and
// the click, the identity written ahead is the one a look at the click gives,
// and undo takes back every file the run moved, also one changed before it.
#include "core/BatchRun.h"
#include "core/PlannedRun.h"
#include "core/RunJournal.h"
#include "core/RunRecorder.h"
#include "core/Undo.h"
#include "doubles/FakeMainView.h"
#include "doubles/FixedClock.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "platform/FileIdentity.h"
#include "platform/FileOps.h"
#include "platform/FileStatusesAhead.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarnvell::core::BatchRun;
using tarnvell::test::folderContents;
using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::core::PlannedRun;
using tarnvell::core::RunJournal;
using tarnvell::core::RunRecorder;
using tarnvell::platform::FileIdentity;
using tarnvell::platform::FileStatusesAhead;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::test::FakeMainView;
using tarnvell::test::FixedClock;
using tarnvell::test::identityText;
using tarnvell::test::TempFolder;

constexpr int kFiles = 300; // several batches, so both threads read ahead
constexpr int kChanged = 150; // where the changed file stands in the selection

std::string nameOf(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "p%04d.txt", i);
    return name;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

// Keeps the plan the run writes ahead, and what a look at each source gives
// at that moment, before the first file is touched.
class PlanKeepingRecorder : public RunRecorder {
public:
    int64_t runStarted(const PlannedRun& plan) override
    {
        planned = plan;
        atTheClick.clear();
        const tarnvell::platform::OpenFolder folder(plan.sourceFolder);
        for (const auto& step : plan.steps)
            atTheClick.push_back(tarnvell::platform::identifyFileAt(
                folder.fd(), step.source.substr(plan.sourceFolder.size())));
        return RunRecorder::runStarted(plan);
    }

    PlannedRun planned;
    std::vector<FileIdentity> atTheClick;
};

// The ways a file changes between the selection and the click. prepare runs
// before the selection.
struct Change {
    const char* what;
    std::function<void(const TempFolder& files, const TempFolder& elsewhere,
                       const std::string& name)>
        prepare;
    std::function<void(const TempFolder& files, const TempFolder& elsewhere,
                       const std::string& name)>
        make;
};

// Removes the file and writes it anew with the very length and time, until
// the file system gives the new file the old inode number; the names it gave
// others meanwhile are moved aside. Only the birth time then tells the two
// files apart. Whether the number came again goes to reused.
void recreateOnTheSameInode(const TempFolder& files, const std::string& name, bool& reused)
{
    struct statx before {};
    if (statx(AT_FDCWD, files.path(name).c_str(), 0, STATX_BASIC_STATS, &before) != 0)
        return;
    const std::string bytes = tarnvell::test::readFile(files.path(name));
    unlink(files.path(name).c_str());
    for (int attempt = 0; attempt < 20 && !reused; ++attempt) {
        writeFile(files.path(name), bytes);
        struct stat now {};
        lstat(files.path(name).c_str(), &now);
        reused = now.st_ino == before.stx_ino;
        if (!reused)
            rename(files.path(name).c_str(), files.path("held" + std::to_string(attempt)).c_str());
    }
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {before.stx_mtime.tv_sec, before.stx_mtime.tv_nsec}};
    utimensat(AT_FDCWD, files.path(name).c_str(), times, 0);
}

bool g_reused = false;

const Change kChanges[] = {
    {"edited to the same length", {},
     [](const TempFolder& f, const TempFolder&, const std::string& n) {
         writeFile(f.path(n), "edited " + n.substr(0, 5));
     }},
    {"grown", {},
     [](const TempFolder& f, const TempFolder&, const std::string& n) {
         truncate(f.path(n).c_str(), 1 << 16);
     }},
    {"given another time to the nanosecond", {},
     [](const TempFolder& f, const TempFolder&, const std::string& n) {
         const struct timespec times[2] = {{0, UTIME_OMIT}, {1'500'000'000, 123'456'789}};
         utimensat(AT_FDCWD, f.path(n).c_str(), times, 0);
     }},
    {"replaced by a file renamed over it", {},
     [](const TempFolder& f, const TempFolder&, const std::string& n) {
         writeFile(f.path("incoming"), "the new one");
         rename(f.path("incoming").c_str(), f.path(n).c_str());
     }},
    {"removed", {},
     [](const TempFolder& f, const TempFolder&, const std::string& n) {
         unlink(f.path(n).c_str());
     }},
    {"written anew on its own inode number", {},
     [](const TempFolder& f, const TempFolder&, const std::string& n) {
         recreateOnTheSameInode(f, n, g_reused);
     }},
    // Its changes through the other name do not show in its folder.
    {"with a second name elsewhere, written through that",
     [](const TempFolder& f, const TempFolder& e, const std::string& n) {
         link(f.path(n).c_str(), e.path("second").c_str());
     },
     [](const TempFolder&, const TempFolder& e, const std::string&) {
         writeFile(e.path("second"), "written through the second name");
     }},
    {"replaced by a symbolic link", {},
     [](const TempFolder& f, const TempFolder& e, const std::string& n) {
         writeFile(e.path("target"), "the link's target");
         unlink(f.path(n).c_str());
         symlink(e.path("target").c_str(), f.path(n).c_str());
     }},
};

class IdentitiesAhead : public ::testing::TestWithParam<std::tuple<int, bool, bool>> {
protected:
    IdentitiesAhead()
        : clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10))),
          view(state),
          run(state, view, view.naming, boxes, clock),
          journal(QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")))
    {
        tarnvell::test::applyStartupDefaults(state, view);
        state.ConfirmMode = tarnvell::core::ConfirmNone;
        state.Mode = tarnvell::core::ModeRename;
        view.setFirstLine(Field::NamePart, "p");
        view.setFirstLine(Field::Extension, "txt");
        view.ahead = &ahead;
        journal.setCommitInterval(0);
        recorder.setJournal(&journal);
        run.setObserver(&recorder);
        run.setNoticeBeforeRun(true);
    }

    TempFolder files;
    TempFolder elsewhere;
    TempFolder stateDir{TempFolder::InMemory};
    JobState state;
    FixedClock clock;
    FakeMainView view;
    ScriptedMessageBoxes boxes;
    BatchRun run;
    RunJournal journal;
    PlanKeepingRecorder recorder;
    FileStatusesAhead ahead;
};

TEST_P(IdentitiesAhead, TheIdentityWrittenAheadIsTheOneALookAtTheClickGives)
{
    const auto [changeIndex, duringTheRead, throughTemporaries] = GetParam();
    const Change& change = kChanges[changeIndex];
    SCOPED_TRACE(std::string(change.what) + (duringTheRead ? ", during the read ahead" : "")
                 + (throughTemporaries ? ", renumbered through temporary names" : ""));
    g_reused = false;
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        names.push_back(nameOf(i));
        writeFile(files.path(names.back()), "contents " + names.back());
    }
    const std::string changed = names[kChanged];
    if (change.prepare)
        change.prepare(files, elsewhere, changed);
    if (duringTheRead) {
        // Changed while the read ahead goes on, just after its own look.
        ahead.setAfterLook([&](size_t index) {
            if (index == kChanged)
                change.make(files, elsewhere, changed);
        });
    }
    view.list1.addAll(std::vector<std::string>(names));
    state.SourceFolder = files.folder();
    state.FileCount = view.list1.count();
    view.filesChosen();
    if (!ahead.readingAhead())
        GTEST_SKIP() << "the temporary folder cannot be watched here";
    ahead.waitUntilRead();
    if (!duringTheRead)
        change.make(files, elsewhere, changed);
    if (std::string(change.what) == "written anew on its own inode number" && !g_reused)
        GTEST_SKIP() << "the file system gave the inode number to no new file";
    // Numbered from 1, each new name is the next file's: only the way through
    // temporary names renames them all.
    view.setFirstLine(Field::StartValue, throughTemporaries ? "1" : "0");
    view.setFirstLine(Field::NamePart, throughTemporaries ? "p" : "q");
    boxes.choose(throughTemporaries ? 1 : 0);
    const auto atTheClick = folderContents(files.folder());

    run.execute();

    const PlannedRun& plan = recorder.planned;
    ASSERT_EQ(plan.steps.size(), names.size());
    EXPECT_EQ(run.plan().way() == tarnvell::core::PlanWay::ThroughTemporaries, throughTemporaries);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(identityText(plan.steps[i].sourceIdentity), identityText(recorder.atTheClick[i]));
    }
    // Only the changed file was looked at again; the read ahead has ended.
    EXPECT_EQ(ahead.looksAtLastAnswer(), 1u);
    EXPECT_FALSE(ahead.readingAhead());

    // Undo takes back every file the run moved, the changed one too.
    const auto undo = tarnvell::core::undoLastRun(journal, nullptr);
    for (const auto& problem : undo.problems)
        ADD_FAILURE() << problem.path << ": " << problem.reason;
    EXPECT_EQ(folderContents(files.folder()), atTheClick);
}

INSTANTIATE_TEST_SUITE_P(EveryChange, IdentitiesAhead,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kChanges))),
                                            ::testing::Bool(), ::testing::Bool()));

} // namespace
