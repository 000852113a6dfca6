// Runs followed by the recorder: counts and reasons, the journal, stopping half
// way, and undo of the last run, all on real files.
#include "core/BatchRun.h"
#include "core/Reconcile.h"
#include "core/RunJournal.h"
#include "core/RunRecorder.h"
#include "core/Undo.h"
#include "doubles/FakeMainView.h"
#include "doubles/FixedClock.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "platform/FailureReason.h"
#include "platform/FileOps.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tarnvell::core::BatchRun;
using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::core::RunJournal;
using tarnvell::core::RunProgress;
using tarnvell::core::RunRecorder;
using tarnvell::core::RunReport;
using tarnvell::core::UndoState;
using tarnvell::platform::MsgResult;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::test::exists;
using tarnvell::test::FakeMainView;
using tarnvell::test::FixedClock;
using tarnvell::test::readFile;
using tarnvell::test::TempFolder;
using tarnvell::test::TestMount;

int64_t mtimeNs(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return -1;
    return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

// Stops the run after a number of entries, or at a copy's first chunk.
class StoppingProgress : public RunProgress {
public:
    int stopAfterEntries = -1;
    bool stopInCopy = false;
    int entries = 0;
    int64_t lastBytes = -1;
    bool startedUndo = false;
    bool ended_ = false;
    std::function<void(int)> onEntry;

    void started(bool undo, int32_t) override
    {
        startedUndo = undo;
        entries = 0;
        m_stop = false;
        ended_ = false;
    }
    void entry(int32_t index, const std::string&) override
    {
        ++entries;
        if (onEntry)
            onEntry(index);
        if (stopAfterEntries >= 0 && entries > stopAfterEntries)
            m_stop = true;
    }
    void bytes(int64_t done, int64_t) override
    {
        lastBytes = done;
        if (stopInCopy)
            m_stop = true;
    }
    bool stopRequested() override { return m_stop; }
    void ended() override { ended_ = true; }

private:
    bool m_stop = false;
};

class Journal : public ::testing::Test {
protected:
    Journal()
        : clock(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 10))),
          view(state),
          run(state, view, view.naming, boxes, clock)
    {
        tarnvell::test::applyStartupDefaults(state, view);
        state.ConfirmMode = 1;
        view.setFirstLine(Field::NamePart, "p");
        view.setFirstLine(Field::Extension, "txt");
        openJournal();
        recorder.setProgress(&progress);
        run.setObserver(&recorder);
    }

    void openJournal()
    {
        recorder.setJournal(nullptr);
        journal.reset();
        journal = std::make_unique<RunJournal>(
            QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
        journal->setCommitInterval(0);
        recorder.setJournal(journal.get());
    }

    // Closes the journal and lets edit rewrite its file directly, as an earlier
    // version of the program could have left it; openJournal() reads it again.
    void rewriteJournalFile(const std::function<void(QSqlQuery&)>& edit)
    {
        recorder.setJournal(nullptr);
        journal.reset();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "earlier");
            db.setDatabaseName(QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            edit(query);
        }
        QSqlDatabase::removeDatabase("earlier");
    }

    void select(const std::string& folder, std::initializer_list<std::string> names)
    {
        view.list1.clear();
        for (const std::string& name : names) {
            if (!exists(folder + name))
                writeFile(folder + name, "contents of " + name);
            view.list1.add(name);
        }
        state.SourceFolder = folder;
        state.FileCount = view.list1.count();
    }

    static void writeFile(const std::string& path, const std::string& bytes)
    {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }

    void runIt(int mode, const std::string& dest = {})
    {
        state.Mode = mode;
        state.DestFolder = dest;
        run.execute();
    }

    const RunReport& report() const { return recorder.report(); }

    TempFolder dir;
    TempFolder stateDir;
    JobState state;
    FixedClock clock;
    FakeMainView view;
    ScriptedMessageBoxes boxes;
    BatchRun run;
    StoppingProgress progress;
    RunRecorder recorder;
    std::unique_ptr<RunJournal> journal;
};

TEST(FailureReason, ErrorsReadAsTheUserWouldSayThem)
{
    const struct {
        int error;
        const char* text;
    } cases[] = {
        {EEXIST, "同名のファイルが既にあります"}, {EACCES, "アクセスが拒否されました"},
        {EPERM, "アクセスが拒否されました"},      {ENOSPC, "ディスクの空き容量が足りません"},
        {ENOENT, "ファイルが見つかりません"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tarnvell::platform::failureReasonText(c.error), c.text) << c.error;
    EXPECT_NE(tarnvell::platform::failureReasonText(EHOSTDOWN).find("112"), std::string::npos);
}

// The counts and reasons come from the run itself; its boxes keep their texts.
TEST_F(Journal, CountsDoneSkippedAndFailedWithTheReasonOfEachFailure)
{
    state.ConfirmMode = 3;
    select(dir.folder(), {"a.txt", "b.txt", "c.txt", "d.txt"});
    dir.write("p0003.txt", "in the way");
    boxes.answers({MsgResult::Ok, MsgResult::No, MsgResult::Ok, MsgResult::Ok});
    runIt(tarnvell::core::ModeRename);

    EXPECT_EQ(report().done, 2);
    EXPECT_EQ(report().skipped, 1);
    EXPECT_EQ(report().failed, 1);
    ASSERT_EQ(report().problems.size(), 1u);
    EXPECT_EQ(report().problems[0].path, dir.path("d.txt"));
    EXPECT_EQ(report().problems[0].reason, "同名のファイルが既にあります");
    EXPECT_EQ(boxes.texts().back(), "名変失敗\n\r" + dir.path("d.txt") + "\n\r=> "
                                        + dir.path("p0003.txt")
                                        + "\n\rファイル名を確認してください。");
    EXPECT_EQ(readFile(dir.path("p0003.txt")), "in the way");
    EXPECT_EQ(report().summary(),
              "完了: 2 件、スキップ: 1 件、失敗: 1 件（理由はファイル→実行結果）");
}

TEST_F(Journal, AFullDiskIsTheReasonOfAFailedCopy)
{
    std::string whyNot;
    const auto small = TestMount::make(TestMount::Kind::Tmpfs, &whyNot);
    if (!small)
        GTEST_SKIP() << whyNot;
    select(dir.folder(), {"big.txt"});
    writeFile(dir.path("big.txt"), std::string(2 << 20, 'x'));
    runIt(tarnvell::core::ModeCopy, small->folder());
    ASSERT_EQ(report().failed, 1);
    EXPECT_EQ(report().problems[0].reason, "ディスクの空き容量が足りません");
    EXPECT_FALSE(exists(small->folder() + "p0000.txt"));
}

// Stopping half way in each mode: the entries before the stop are done, the
// rest untouched, and the clean-up is that of a finished run.
TEST_F(Journal, StopHalfWayInEachMode)
{
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        TempFolder source;
        TempFolder dest;
        select(source.folder(), {"a.txt", "b.txt", "c.txt", "d.txt"});
        progress.stopAfterEntries = 2;
        runIt(mode, mode == 2 || mode == 3 ? dest.folder() : std::string());
        EXPECT_TRUE(report().stopped);
        EXPECT_EQ(report().done, 2);
        EXPECT_TRUE(progress.ended_);
        EXPECT_EQ(view.list1.count(), 0);
        EXPECT_EQ(state.FileCount, 0);
        EXPECT_FALSE(view.button3Enabled);
        // c and d were never touched in any mode.
        EXPECT_EQ(readFile(source.path("c.txt")), "contents of c.txt");
        EXPECT_EQ(readFile(source.path("d.txt")), "contents of d.txt");
        EXPECT_EQ(exists(source.path("a.txt")), mode == 2);
        const std::string second = (mode == 1 ? source.folder() : dest.folder()) + "p0001.txt";
        EXPECT_EQ(exists(second), mode != 4);
        EXPECT_FALSE(exists(dest.path("p0002.txt")));
    }
}

// A big copy, and a move across file systems, stopped in the middle of the
// file: no partial target, the source as it was, no failure box.
TEST_F(Journal, StopInsideABigCopyOrMoveLeavesNoPartialTarget)
{
    std::string whyNot;
    const auto other = TestMount::make(TestMount::Kind::RoomyTmpfs, &whyNot);
    if (!other)
        GTEST_SKIP() << whyNot;
    const std::string big(20 << 20, 'b');
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        TempFolder source;
        writeFile(source.path("big.txt"), big);
        select(source.folder(), {"big.txt", "next.txt"});
        progress.stopInCopy = true;
        progress.lastBytes = -1;
        runIt(mode, other->folder());
        EXPECT_GT(progress.lastBytes, 0);
        EXPECT_TRUE(report().stopped);
        EXPECT_EQ(report().done + report().failed, 0);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(readFile(source.path("big.txt")), big);
        EXPECT_TRUE(exists(source.path("next.txt")));
        EXPECT_FALSE(exists(other->folder() + "p0000.txt"));
        EXPECT_FALSE(exists(other->folder() + "p0001.txt"));
        EXPECT_EQ(view.list1.count(), 0);
    }
}

TEST_F(Journal, UndoOfARenameGivesBackEveryNameItCanAndListsATakenOne)
{
    select(dir.folder(), {"a.txt", "b.txt", "c.txt"});
    runIt(tarnvell::core::ModeRename);
    ASSERT_EQ(report().done, 3);
    // Meanwhile another file took b's old name.
    dir.write("b.txt", "newcomer");

    openJournal(); // as on the next start
    ASSERT_EQ(undoState(*journal), UndoState::Available);
    const RunReport undo = undoLastRun(*journal, &progress);
    EXPECT_TRUE(progress.startedUndo);
    EXPECT_EQ(undo.done, 2);
    EXPECT_EQ(undo.failed, 1);
    ASSERT_EQ(undo.problems.size(), 1u);
    EXPECT_EQ(undo.problems[0].path, dir.path("p0001.txt"));
    EXPECT_EQ(undo.problems[0].reason, "同名のファイルが既にあります");
    EXPECT_EQ(readFile(dir.path("a.txt")), "contents of a.txt");
    EXPECT_EQ(readFile(dir.path("c.txt")), "contents of c.txt");
    EXPECT_EQ(readFile(dir.path("b.txt")), "newcomer");
    EXPECT_EQ(readFile(dir.path("p0001.txt")), "contents of b.txt");

    // Once the name is free again, undo takes back what is left.
    ASSERT_EQ(unlink(dir.path("b.txt").c_str()), 0);
    const RunReport again = undoLastRun(*journal, nullptr);
    EXPECT_EQ(again.done, 1);
    EXPECT_EQ(readFile(dir.path("b.txt")), "contents of b.txt");
    EXPECT_EQ(undoState(*journal), UndoState::Nothing);
}

// A journal left by the earlier form of the steps (every field of every step
// written out in full) still takes back its run after an update.
TEST_F(Journal, AJournalInTheEarlierFormIsStillTakenBack)
{
    dir.write("p0000.txt", "first");
    dir.write("p0001.txt", "second");
    std::string data;
    const auto put = [&data](auto value) {
        data.append(reinterpret_cast<const char*>(&value), sizeof value);
    };
    const auto step = [&](const std::string& source, const std::string& target) {
        put(int32_t{1});
        put(static_cast<uint32_t>(source.size()));
        data += source;
        put(static_cast<uint32_t>(target.size()));
        data += target;
        put(uint8_t{0});
        for (int i = 0; i < 5; ++i)
            put(int64_t{0});
    };
    step(dir.path("a.txt"), dir.path("p0000.txt"));
    step(dir.path("b.txt"), dir.path("p0001.txt"));
    rewriteJournalFile([&](QSqlQuery& query) {
        ASSERT_TRUE(query.exec("DELETE FROM runs"));
        ASSERT_TRUE(query.exec("INSERT INTO runs(id, mode, ended) VALUES(7, 1, 1)"));
        ASSERT_TRUE(query.prepare("INSERT INTO steps(run, first, data) VALUES(7, 0, ?)"));
        query.addBindValue(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
        ASSERT_TRUE(query.exec());
    });
    ASSERT_FALSE(HasFatalFailure());

    openJournal();
    ASSERT_EQ(undoState(*journal), UndoState::Available);
    const RunReport undo = undoLastRun(*journal, nullptr);
    EXPECT_EQ(undo.done, 2);
    EXPECT_EQ(readFile(dir.path("a.txt")), "first");
    EXPECT_EQ(readFile(dir.path("b.txt")), "second");
    EXPECT_FALSE(exists(dir.path("p0000.txt")));
}

TEST_F(Journal, UndoOfACopyRemovesOnlyCopiesLeftAsTheyWere)
{
    TempFolder dest;
    select(dir.folder(), {"a.txt", "b.txt", "c.txt"});
    runIt(tarnvell::core::ModeCopy, dest.folder());
    ASSERT_EQ(report().done, 3);
    writeFile(dest.path("p0001.txt"), "edited since"); // same inode, new contents
    ASSERT_EQ(rename(dest.path("p0002.txt").c_str(), dest.path("keep.txt").c_str()), 0);
    writeFile(dest.path("p0002.txt"), "another file now");

    const RunReport undo = undoLastRun(*journal, nullptr);
    EXPECT_EQ(undo.done, 1);
    EXPECT_EQ(undo.failed, 2);
    EXPECT_FALSE(exists(dest.path("p0000.txt")));
    EXPECT_EQ(readFile(dest.path("p0001.txt")), "edited since");
    EXPECT_EQ(readFile(dest.path("p0002.txt")), "another file now");
    std::map<std::string, std::string> reasons;
    for (const auto& problem : undo.problems)
        reasons[problem.path] = problem.reason;
    EXPECT_EQ(reasons[dest.path("p0001.txt")], "実行後に変更されています");
    EXPECT_EQ(reasons[dest.path("p0002.txt")], "別のファイルに置き換えられています");
    EXPECT_TRUE(exists(dir.path("a.txt")));
}

TEST_F(Journal, UndoOfAMoveAcrossFileSystemsBringsTheFilesBack)
{
    std::string whyNot;
    const auto other = TestMount::make(TestMount::Kind::RoomyTmpfs, &whyNot);
    if (!other)
        GTEST_SKIP() << whyNot;
    select(dir.folder(), {"a.txt", "b.txt"});
    const int64_t before = mtimeNs(dir.path("a.txt"));
    runIt(tarnvell::core::ModeMove, other->folder());
    ASSERT_EQ(report().done, 2);
    ASSERT_FALSE(exists(dir.path("a.txt")));
    dir.write("b.txt", "name taken");

    const RunReport undo = undoLastRun(*journal, &progress);
    EXPECT_EQ(undo.done, 1);
    EXPECT_EQ(undo.failed, 1);
    EXPECT_EQ(readFile(dir.path("a.txt")), "contents of a.txt");
    EXPECT_EQ(mtimeNs(dir.path("a.txt")) / 1000, before / 1000);
    EXPECT_FALSE(exists(other->folder() + "p0000.txt"));
    EXPECT_EQ(readFile(other->folder() + "p0001.txt"), "contents of b.txt");
    EXPECT_EQ(readFile(dir.path("b.txt")), "name taken");
}

// Moves across file systems share one flush before their sources go; what the
// user is told still comes entry by entry, in list order: a failure box shows
// only once every entry before it has ended.
TEST_F(Journal, MovesAcrossFileSystemsAreToldInListOrder)
{
    std::string whyNot;
    const auto other = TestMount::make(TestMount::Kind::RoomyTmpfs, &whyNot);
    if (!other)
        GTEST_SKIP() << whyNot;
    struct WatchingBoxes : ScriptedMessageBoxes {
        std::function<void()> onShow;
        MsgResult MessageDlg(const std::string& text, tarnvell::platform::MsgKind kind,
                             tarnvell::platform::MsgButtons buttons, int helpContext) override
        {
            onShow();
            return ScriptedMessageBoxes::MessageDlg(text, kind, buttons, helpContext);
        }
    } watching;
    std::vector<std::string> leftAtEachBox;
    watching.onShow = [&] {
        std::string left;
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
            if (exists(dir.path(name)))
                left += name[0];
        leftAtEachBox.push_back(left);
    };
    BatchRun movingRun(state, view, view.naming, watching, clock);
    movingRun.setObserver(&recorder);

    select(dir.folder(), {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    writeFile(other->folder() + "p0002.txt", "taken");
    // d is saved anew after its copy was made, before its source goes.
    int removals = 0;
    tarnvell::platform::setFileStepHook([&](tarnvell::platform::FileStep step) {
        if (step == tarnvell::platform::FileStep::MoveCopied && ++removals == 3) {
            const int fd = open(dir.path("d.txt").c_str(), O_WRONLY | O_APPEND);
            ASSERT_EQ(write(fd, " (saved)", 8), 8);
            close(fd);
        }
    });
    state.Mode = tarnvell::core::ModeMove;
    state.DestFolder = other->folder();
    movingRun.execute();
    tarnvell::platform::setFileStepHook({});

    EXPECT_EQ(report().done, 3);
    EXPECT_EQ(report().failed, 2);
    ASSERT_EQ(report().problems.size(), 2u);
    EXPECT_EQ(report().problems[0].reason, "同名のファイルが既にあります");
    EXPECT_EQ(report().problems[1].reason, "処理の途中で元のファイルが変更されました");
    const std::vector<std::string> expectedBoxes{
        "移動失敗\n\r" + dir.path("c.txt") + "\n\r=> " + other->folder() + "p0002.txt"
            + "\n\rファイル名を確認してください。",
        "移動失敗\n\r" + dir.path("d.txt") + "\n\r=> " + other->folder() + "p0003.txt"
            + "\n\rファイル名を確認してください。"};
    EXPECT_EQ(watching.texts(), expectedBoxes);
    // a and b had gone when c's box showed; d's failure is known when the
    // batch is settled at the end, with e's source gone already.
    EXPECT_EQ(leftAtEachBox, (std::vector<std::string>{"cde", "cd"}));
    EXPECT_EQ(readFile(dir.path("d.txt")), "contents of d.txt (saved)");
    EXPECT_EQ(readFile(other->folder() + "p0003.txt"), "contents of d.txt");
    EXPECT_EQ(readFile(other->folder() + "p0002.txt"), "taken");
    EXPECT_EQ(readFile(other->folder() + "p0004.txt"), "contents of e.txt");
    EXPECT_FALSE(exists(dir.path("e.txt")));
    EXPECT_EQ(view.list1.count(), 0);

    // Each move was journaled as it ended: undo brings back all three.
    const RunReport undo = undoLastRun(*journal, nullptr);
    EXPECT_EQ(undo.done, 3);
    for (const char* name : {"a.txt", "b.txt", "e.txt"})
        EXPECT_EQ(readFile(dir.path(name)), std::string("contents of ") + name);
}

// Stopped half way, the moves already made are finished (their sources gone)
// and the rest are untouched.
TEST_F(Journal, StopHalfWayThroughAMoveAcrossFileSystems)
{
    std::string whyNot;
    const auto other = TestMount::make(TestMount::Kind::RoomyTmpfs, &whyNot);
    if (!other)
        GTEST_SKIP() << whyNot;
    select(dir.folder(), {"a.txt", "b.txt", "c.txt", "d.txt"});
    progress.stopAfterEntries = 2;
    runIt(tarnvell::core::ModeMove, other->folder());
    EXPECT_TRUE(report().stopped);
    EXPECT_EQ(report().done, 2);
    EXPECT_FALSE(exists(dir.path("a.txt")));
    EXPECT_FALSE(exists(dir.path("b.txt")));
    EXPECT_EQ(readFile(other->folder() + "p0001.txt"), "contents of b.txt");
    EXPECT_TRUE(exists(dir.path("c.txt")));
    EXPECT_FALSE(exists(other->folder() + "p0002.txt"));
    EXPECT_EQ(view.list1.count(), 0);
}

TEST_F(Journal, UndoOfAStampedRenameSetsTheTimesBackAndLeavesAChangedFileAlone)
{
    select(dir.folder(), {"a.txt", "b.txt"});
    const int64_t aBefore = mtimeNs(dir.path("a.txt"));
    state.StampMode = 3;
    view.text[Field::GivenDate] = "2001/02/03";
    view.text[Field::GivenTime] = "4:05:06";
    runIt(tarnvell::core::ModeRename);
    ASSERT_EQ(report().done, 2);
    ASSERT_NE(mtimeNs(dir.path("p0000.txt")), aBefore);
    writeFile(dir.path("p0001.txt"), "changed"); // b changed after its stamp

    const RunReport undo = undoLastRun(*journal, nullptr);
    EXPECT_EQ(mtimeNs(dir.path("a.txt")), aBefore);
    // b, edited since, is listed and left under its new name and time.
    EXPECT_EQ(readFile(dir.path("p0001.txt")), "changed");
    EXPECT_FALSE(exists(dir.path("b.txt")));
    ASSERT_EQ(undo.problems.size(), 2u);
    EXPECT_EQ(undo.problems[0].path, dir.path("p0001.txt"));
    EXPECT_EQ(undo.problems[0].reason, "タイムスタンプ: 実行後に変更されています");
    EXPECT_EQ(undo.problems[1].path, dir.path("p0001.txt"));
    EXPECT_EQ(undo.problems[1].reason, "実行後に変更されています");
}

TEST_F(Journal, ADeleteRunCannotBeTakenBack)
{
    select(dir.folder(), {"a.txt"});
    runIt(tarnvell::core::ModeDelete);
    EXPECT_EQ(undoState(*journal), UndoState::DeleteRun);
}

// A damaged journal file: the run goes on, and the user is told once.
TEST_F(Journal, ADamagedJournalNeverStopsARun)
{
    const std::string path = stateDir.path("tarnvell/journal.sqlite");
    recorder.setJournal(nullptr);
    journal.reset();
    writeFile(path, std::string(8192, '\x5a'));
    journal = std::make_unique<RunJournal>(QString::fromStdString(path));
    int told = 0;
    journal->setOnUnavailable([&told] { ++told; });
    recorder.setJournal(journal.get());
    EXPECT_FALSE(journal->available());
    select(dir.folder(), {"a.txt", "b.txt"});
    runIt(tarnvell::core::ModeRename);
    EXPECT_EQ(report().done, 2);
    EXPECT_TRUE(exists(dir.path("p0001.txt")));
    select(dir.folder(), {"p0000.txt"});
    runIt(tarnvell::core::ModeRename);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(undoState(*journal), UndoState::Nothing);
}

// Another program holds the journal locked: the run goes on without it.
TEST_F(Journal, ALockedJournalNeverStopsARun)
{
    {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        other.setDatabaseName(QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
        ASSERT_TRUE(other.open());
        QSqlQuery lock(other);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        int told = 0;
        journal->setOnUnavailable([&told] { ++told; });
        select(dir.folder(), {"a.txt", "b.txt"});
        runIt(tarnvell::core::ModeRename);
        EXPECT_EQ(report().done, 2);
        EXPECT_EQ(told, 1);
        lock.exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
}

// The program killed in the middle of a run: on the next start the journal
// still holds every step that completed, and undo takes them back.
TEST_F(Journal, UndoAfterTheProgramWasKilledMidRun)
{
    if (const char* role = std::getenv("TARNVELL_KILLED_RUN")) {
        (void)role;
        GTEST_SKIP();
    }
    select(dir.folder(), {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child runs the same job and is killed as it starts the fourth entry.
        progress.onEntry = [](int index) {
            if (index == 3)
                ::kill(::getpid(), SIGKILL);
        };
        openJournal();
        runIt(tarnvell::core::ModeRename);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(exists(dir.path("p0002.txt")));
    ASSERT_TRUE(exists(dir.path("d.txt")));

    openJournal(); // the next start
    ASSERT_EQ(undoState(*journal), UndoState::Available);
    const RunReport undo = undoLastRun(*journal, nullptr);
    EXPECT_EQ(undo.done, 3);
    EXPECT_EQ(undo.failed, 0);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        EXPECT_EQ(readFile(dir.path(name)), std::string("contents of ") + name);
}

// Undo counts files, not steps: a renamed and stamped file is one file back.
TEST_F(Journal, UndoOfStampedRenamesCountsEachFileOnce)
{
    select(dir.folder(), {"a.txt", "b.txt", "c.txt"});
    state.StampMode = 3;
    view.text[Field::GivenDate] = "2001/02/03";
    view.text[Field::GivenTime] = "4:05:06";
    runIt(tarnvell::core::ModeRename);
    ASSERT_EQ(report().done, 3);

    const RunReport undo = undoLastRun(*journal, nullptr);
    EXPECT_EQ(undo.done, 3);
    EXPECT_EQ(undo.failed, 0);
    EXPECT_EQ(undo.summary(), "元に戻しました: 3 件、戻せなかったもの: 0 件");
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        EXPECT_EQ(readFile(dir.path(name)), std::string("contents of ") + name);
}

// A move off a volume that removed the source and then answered EIO: the move
// is done, the copy stays, and no failure is shown.
TEST_F(Journal, AMoveWhoseSourceWentDespiteAnErrorIsDoneAndKeepsItsCopy)
{
    std::string whyNot;
    const auto faulty = TestMount::make(TestMount::Kind::Faulty, &whyNot);
    if (!faulty)
        GTEST_SKIP() << whyNot;
    TempFolder dest;
    select(faulty->folder(), {"a.txt", "b.txt"});
    faulty->fault("unlink late err=EIO name=a.txt");
    runIt(tarnvell::core::ModeMove, dest.folder());
    EXPECT_EQ(faulty->faultsAnswered(), 1);
    EXPECT_EQ(report().done, 2);
    EXPECT_EQ(report().failed, 0);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(readFile(dest.path("p0000.txt")), "contents of a.txt");
    EXPECT_EQ(readFile(dest.path("p0001.txt")), "contents of b.txt");
    EXPECT_FALSE(exists(faulty->path("a.txt")));
    EXPECT_FALSE(exists(faulty->path("b.txt")));
}

// Each failure carries the reason of the call that failed.
TEST_F(Journal, FailedCopiesGiveTheReasonOfTheCallThatFailed)
{
    std::string whyNot;
    const auto faulty = TestMount::make(TestMount::Kind::Faulty, &whyNot);
    if (!faulty)
        GTEST_SKIP() << whyNot;
    TempFolder dest;
    writeFile(faulty->path("big.txt"), std::string(2 << 20, 'b'));
    writeFile(faulty->path("cut.txt"), std::string(2 << 20, 'c'));
    select(faulty->folder(), {"big.txt", "cut.txt"});
    writeFile(dest.path("p0000.txt"), "taken");
    faulty->fault("read short times=0 name=cut.txt");
    runIt(tarnvell::core::ModeCopy, dest.folder());
    ASSERT_EQ(report().failed, 2);
    EXPECT_EQ(report().problems[0].reason, "同名のファイルが既にあります");
    EXPECT_EQ(report().problems[1].reason, "読み書きの途中でエラーが発生しました");
    EXPECT_EQ(readFile(dest.path("p0000.txt")), "taken");
    EXPECT_FALSE(exists(dest.path("p0001.txt")));
}

// Undo on a volume that answers wrongly: an error after the change was made
// is a step taken back, and no name is lost.
TEST_F(Journal, UndoOnAVolumeThatAnswersWronglyTakesBackEveryStep)
{
    std::string whyNot;
    const auto faulty = TestMount::make(TestMount::Kind::Faulty, &whyNot);
    if (!faulty)
        GTEST_SKIP() << whyNot;
    TempFolder source;
    select(source.folder(), {"a.txt", "b.txt"});
    runIt(tarnvell::core::ModeCopy, faulty->folder());
    ASSERT_EQ(report().done, 2);
    faulty->fault("unlink late err=EIO name=p0001.txt");
    const RunReport copiesBack = undoLastRun(*journal, nullptr);
    EXPECT_EQ(faulty->faultsAnswered(), 1);
    EXPECT_EQ(copiesBack.done, 2);
    EXPECT_EQ(copiesBack.failed, 0);
    EXPECT_FALSE(exists(faulty->path("p0000.txt")));
    EXPECT_FALSE(exists(faulty->path("p0001.txt")));

    faulty->fault("clear");
    select(faulty->folder(), {"c.txt", "d.txt"});
    runIt(tarnvell::core::ModeRename);
    ASSERT_EQ(report().done, 2);
    // No rename with flags, and the old name's removal answered after it went.
    faulty->fault("rename2 fail err=EINVAL times=0");
    faulty->fault("unlink late err=EIO name=p0000.txt");
    const RunReport namesBack = undoLastRun(*journal, nullptr);
    EXPECT_EQ(namesBack.done, 2);
    EXPECT_EQ(namesBack.failed, 0);
    EXPECT_EQ(readFile(faulty->path("c.txt")), "contents of c.txt");
    EXPECT_EQ(readFile(faulty->path("d.txt")), "contents of d.txt");
    EXPECT_FALSE(exists(faulty->path("p0000.txt")));
}

} // namespace

namespace {

// Undo after the files a run produced were edited, replaced, removed, or a new
// file took a reused inode number: each is listed with its reason and left
// exactly as it is; the untouched one goes back.
TEST_F(Journal, UndoLeavesAloneWhatChangedSinceTheRun)
{
    select(dir.folder(), {"a.txt", "b.txt", "c.txt", "d.txt"});
    runIt(tarnvell::core::ModeRename);
    ASSERT_EQ(report().done, 4);
    writeFile(dir.path("p0000.txt"), "edited"); // a: same file, new contents
    ASSERT_EQ(unlink(dir.path("p0001.txt").c_str()), 0); // b: another file now
    dir.write("p0001.txt", "contents of b.txt");
    ASSERT_EQ(unlink(dir.path("p0002.txt").c_str()), 0); // c: gone

    const RunReport undo = undoLastRun(*journal, nullptr);
    EXPECT_EQ(undo.done, 1);
    std::map<std::string, std::string> reasons;
    for (const auto& problem : undo.problems)
        reasons[problem.path] = problem.reason;
    EXPECT_EQ(reasons, (std::map<std::string, std::string>{
                           {dir.path("p0000.txt"), "実行後に変更されています"},
                           {dir.path("p0001.txt"), "別のファイルに置き換えられています"},
                           {dir.path("p0002.txt"), "ファイルが見つかりません"}}));
    EXPECT_EQ(readFile(dir.path("p0000.txt")), "edited");
    EXPECT_EQ(readFile(dir.path("p0001.txt")), "contents of b.txt");
    EXPECT_FALSE(exists(dir.path("a.txt")));
    EXPECT_FALSE(exists(dir.path("b.txt")));
    EXPECT_EQ(readFile(dir.path("d.txt")), "contents of d.txt");
}

// ext4 gives a freed inode number to the next new file at once: a new file
// with the very inode, length and time of the renamed one is still another
// file, told by its birth time.
TEST_F(Journal, ANewFileOnAReusedInodeNumberIsNotTakenBack)
{
    select(dir.folder(), {"a.txt"});
    runIt(tarnvell::core::ModeRename);
    ASSERT_EQ(report().done, 1);
    struct statx before {};
    ASSERT_EQ(statx(AT_FDCWD, dir.path("p0000.txt").c_str(), 0, STATX_BASIC_STATS | STATX_BTIME,
                    &before),
              0);
    if ((before.stx_mask & STATX_BTIME) == 0)
        GTEST_SKIP() << "this file system keeps no birth times";
    ASSERT_EQ(unlink(dir.path("p0000.txt").c_str()), 0);
    // The birth time has nanoseconds: the next file is born later however fast.
    bool reused = false;
    for (int attempt = 0; attempt < 20 && !reused; ++attempt) {
        writeFile(dir.path("p0000.txt"), "contents of a.txt"); // same length
        struct stat now {};
        ASSERT_EQ(lstat(dir.path("p0000.txt").c_str(), &now), 0);
        reused = now.st_ino == before.stx_ino;
        if (!reused) {
            ASSERT_EQ(rename(dir.path("p0000.txt").c_str(),
                             dir.path("held" + std::to_string(attempt)).c_str()),
                      0);
        }
    }
    if (!reused)
        GTEST_SKIP() << "the file system gave the inode number to no new file";
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {before.stx_mtime.tv_sec, before.stx_mtime.tv_nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.path("p0000.txt").c_str(), times, 0), 0);

    const RunReport undo = undoLastRun(*journal, nullptr);
    EXPECT_EQ(undo.done, 0);
    ASSERT_EQ(undo.problems.size(), 1u);
    EXPECT_EQ(undo.problems[0].reason, "別のファイルに置き換えられています");
    EXPECT_TRUE(exists(dir.path("p0000.txt")));
    EXPECT_FALSE(exists(dir.path("a.txt")));
}

// Two program windows share one journal: each takes back its own run, one
// after the other and with runs that overlap; ids are never given twice.
TEST_F(Journal, TwoWindowsEachTakeBackTheirOwnRun)
{
    for (const bool overlapping : {false, true}) {
        SCOPED_TRACE(overlapping ? "overlapping" : "one after the other");
        TempFolder first;
        TempFolder second;
        // The second window, with its own state, run and journal.
        JobState otherState;
        FakeMainView otherView(otherState);
        BatchRun otherRun(otherState, otherView, otherView.naming, boxes, clock);
        tarnvell::test::applyStartupDefaults(otherState, otherView);
        otherState.ConfirmMode = 1;
        otherView.setFirstLine(Field::NamePart, "q");
        otherView.setFirstLine(Field::Extension, "txt");
        RunJournal otherJournal(QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
        otherJournal.setCommitInterval(0);
        RunRecorder otherRecorder(&otherJournal);
        otherRun.setObserver(&otherRecorder);
        auto runOther = [&] {
            for (const char* name : {"x.txt", "y.txt"}) {
                writeFile(second.path(name), name);
                otherView.list1.add(name);
            }
            otherState.SourceFolder = second.folder();
            otherState.FileCount = otherView.list1.count();
            otherState.Mode = tarnvell::core::ModeRename;
            otherRun.execute();
        };

        select(first.folder(), {"a.txt", "b.txt", "c.txt"});
        if (overlapping)
            progress.onEntry = [&](int index) {
                if (index == 1)
                    runOther();
            };
        runIt(tarnvell::core::ModeRename);
        progress.onEntry = {};
        if (!overlapping)
            runOther();
        ASSERT_TRUE(exists(first.path("p0002.txt")));
        ASSERT_TRUE(exists(second.path("q0001.txt")));

        const RunReport mine = undoLastRun(*journal, nullptr);
        EXPECT_EQ(mine.done, 3);
        EXPECT_TRUE(exists(first.path("a.txt")) && exists(first.path("c.txt")));
        EXPECT_TRUE(exists(second.path("q0000.txt")) && exists(second.path("q0001.txt")));
        EXPECT_EQ(undoState(*journal), UndoState::Nothing);
        const RunReport theirs = undoLastRun(otherJournal, nullptr);
        EXPECT_EQ(theirs.done, 2);
        EXPECT_EQ(readFile(second.path("x.txt")), "x.txt");
        EXPECT_EQ(readFile(second.path("y.txt")), "y.txt");
    }
}

TEST_F(Journal, RunIdsAreNeverGivenTwice)
{
    std::vector<int64_t> ids;
    for (int round = 0; round < 3; ++round) {
        openJournal(); // each as a new start
        select(dir.folder(), {"a.txt"});
        tarnvell::core::PlannedRun plan;
        plan.mode = tarnvell::core::ModeRename;
        ids.push_back(journal->beginRun(plan));
        journal->endRun();
    }
    EXPECT_GT(ids[0], 0);
    EXPECT_LT(ids[0], ids[1]);
    EXPECT_LT(ids[1], ids[2]);
}

// A journal that someone else could have written is never read: a step
// planted there would move or remove the user's files on undo.
TEST_F(Journal, AJournalOthersMayWriteIsRefused)
{
    const std::string folder = stateDir.path("tarnvell");
    const std::string file = folder + "/journal.sqlite";
    // A planted run: it would move the photo away on undo.
    select(dir.folder(), {"photo.jpg"});
    runIt(tarnvell::core::ModeRename);
    ASSERT_TRUE(exists(dir.path("p0000.txt")));
    recorder.setJournal(nullptr);
    journal.reset();

    const struct {
        const char* what;
        std::function<void()> spoil;
        std::function<void()> repair;
    } cases[] = {
        {"folder writable by the group", [&] { chmod(folder.c_str(), 0770); },
         [&] { chmod(folder.c_str(), 0700); }},
        {"folder writable by all", [&] { chmod(folder.c_str(), 0707); },
         [&] { chmod(folder.c_str(), 0700); }},
        {"folder of another user", [&] { ASSERT_EQ(chown(folder.c_str(), 12345, 12345), 0); },
         [&] { ASSERT_EQ(chown(folder.c_str(), geteuid(), getegid()), 0); }},
        {"file writable by all", [&] { chmod(file.c_str(), 0666); },
         [&] { chmod(file.c_str(), 0600); }},
        {"file of another user", [&] { ASSERT_EQ(chown(file.c_str(), 12345, 12345), 0); },
         [&] { ASSERT_EQ(chown(file.c_str(), geteuid(), getegid()), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        RunJournal refused(QString::fromStdString(file));
        int told = 0;
        refused.setOnUnavailable([&told] { ++told; });
        EXPECT_FALSE(refused.available());
        EXPECT_EQ(told, 1);
        EXPECT_EQ(undoState(refused), UndoState::Nothing);
        EXPECT_EQ(undoLastRun(refused, nullptr).done, 0);
        EXPECT_TRUE(exists(dir.path("p0000.txt")));
        c.repair();
    }
    // Made private again, it is read again.
    openJournal();
    EXPECT_EQ(undoState(*journal), UndoState::Available);
}

// The forms of the journal before steps as planned were kept by their entry
// alone: every step with its entry, source, target and identity, and the plan
// with every field in full. Texts are written whole (nothing shared with the
// text before), which those forms allow.
class EarlierForms {
public:
    static std::string plan(const std::vector<tarnvell::core::PlannedStep>& steps)
    {
        EarlierForms out;
        out.put(uint8_t{0xD1});
        for (const auto& step : steps) {
            out.put(step.marks);
            out.put(step.entry);
            out.pathsAndIdentity(step);
        }
        return out.m_data;
    }
    // Steps with their entries (each a rename with its identity).
    static std::string steps(const std::vector<tarnvell::core::PlannedStep>& steps)
    {
        EarlierForms out;
        out.put(uint8_t{0xC3});
        for (const auto& step : steps) {
            out.put(uint8_t{1});     // rename
            out.put(uint8_t{1 | 4}); // with identity and birth time
            out.put(step.entry);
            out.pathsAndIdentity(step);
        }
        return out.m_data;
    }

private:
    template <class T> void put(T value)
    {
        m_data.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void text(const std::string& text)
    {
        put(uint32_t{0});
        put(static_cast<uint32_t>(text.size()));
        m_data += text;
    }
    void identity(const tarnvell::platform::FileIdentity& identity)
    {
        put(static_cast<uint8_t>(identity.exists));
        put(identity.device);
        put(identity.inode);
        put(identity.size);
        put(identity.mtimeNs);
    }
    // Both forms end a step alike: its two paths, the identity, the birth time.
    void pathsAndIdentity(const tarnvell::core::PlannedStep& step)
    {
        text(step.source);
        text(step.target);
        identity(step.sourceIdentity);
        put(step.sourceIdentity.birthNs);
    }
    std::string m_data;
};

// A journal left by the version before, holding a run of three renames (the
// third never reached): ended with both renames marked, or killed with the
// mark of the second lost. An update still takes it back.
TEST_F(Journal, AJournalOfTheFormBeforeMarksAsPlannedStillUndoesAndReconciles)
{
    for (const bool ended : {true, false}) {
        SCOPED_TRACE(ended ? "ended" : "killed");
        TempFolder folder;
        std::vector<tarnvell::core::PlannedStep> plan;
        for (int i = 0; i < 3; ++i) {
            const std::string name = std::string(1, static_cast<char>('a' + i)) + ".txt";
            tarnvell::core::PlannedStep step;
            step.entry = i;
            step.source = folder.write(name, "contents of " + name);
            step.target = folder.path("p000" + std::to_string(i) + ".txt");
            step.sourceIdentity = tarnvell::platform::identifyFile(step.source);
            plan.push_back(step);
        }
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(::rename(plan[i].source.c_str(), plan[i].target.c_str()), 0);
        const std::vector<tarnvell::core::PlannedStep> marked(plan.begin(),
                                                               plan.begin() + (ended ? 2 : 1));
        rewriteJournalFile([&](QSqlQuery& query) {
            for (const char* table : {"runs", "plans", "steps", "undone"})
                ASSERT_TRUE(query.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
            ASSERT_TRUE(query.prepare("INSERT INTO runs(id, mode, ended, owner, started, folder) "
                                      "VALUES(9, 1, ?, 'gone', 1, ?)"));
            query.addBindValue(ended ? 1 : 0);
            query.addBindValue(QByteArray::fromStdString(folder.folder()));
            ASSERT_TRUE(query.exec());
            ASSERT_TRUE(query.prepare("INSERT INTO plans(run, data) VALUES(9, ?)"));
            query.addBindValue(QByteArray::fromStdString(EarlierForms::plan(plan)));
            ASSERT_TRUE(query.exec());
            ASSERT_TRUE(query.prepare("INSERT INTO steps(run, first, data) VALUES(9, 0, ?)"));
            query.addBindValue(QByteArray::fromStdString(EarlierForms::steps(marked)));
            ASSERT_TRUE(query.exec());
        });
        ASSERT_FALSE(HasFatalFailure());

        openJournal(); // the start after the update
        const auto settled = tarnvell::core::reconcileInterruptedRuns(*journal);
        ASSERT_EQ(settled.size(), ended ? 0u : 1u);
        if (!ended) {
            EXPECT_EQ(settled.front().done, 2);
            EXPECT_TRUE(settled.front().unclear.empty());
        }
        ASSERT_EQ(undoState(*journal), UndoState::Available);
        const RunReport undo = undoLastRun(*journal, nullptr);
        EXPECT_EQ(undo.done, 2);
        EXPECT_EQ(undo.failed, 0);
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            EXPECT_EQ(readFile(folder.path(name)), std::string("contents of ") + name);
        EXPECT_FALSE(exists(folder.path("p0000.txt")));
        EXPECT_FALSE(exists(folder.path("p0001.txt")));
    }
}

using tarnvell::core::JournalOp;
using tarnvell::core::PlannedRun;
using tarnvell::core::PlannedStep;
using tarnvell::core::temporaryName;
using tarnvell::platform::FileIdentity;

std::string describe(const JournalOp& op)
{
    const FileIdentity& id = op.identity;
    return std::to_string(op.kind) + " #" + std::to_string(op.entry) + " " + op.source + " -> "
        + op.target + " [" + std::to_string(id.exists) + " " + std::to_string(id.device) + " "
        + std::to_string(id.inode) + " " + std::to_string(id.size) + " "
        + std::to_string(id.mtimeNs) + " " + std::to_string(id.birthNs) + "] "
        + std::to_string(op.oldMtimeNs);
}

std::string describe(const PlannedStep& step)
{
    JournalOp op;
    op.entry = step.entry;
    op.source = step.source;
    op.target = step.target;
    op.identity = step.sourceIdentity;
    return describe(op) + " marks " + std::to_string(step.marks);
}

// A plan whose entries differ from each other in every way a field can:
// files on two devices, inode numbers and times going down as well as up,
// times before 1970, a missing source, no birth time, a deletion's empty
// target, names sharing more or less with the entry before.
PlannedRun variedPlan(const std::string& folder)
{
    PlannedRun plan;
    plan.mode = tarnvell::core::ModeRename;
    plan.sourceFolder = folder;
    const int64_t t = 1700000000123456789;
    const FileIdentity identities[] = {
        {true, 2049, 5000, 10, t, t - 5},
        {true, 2049, 4999, 0, t + 40000, t - 3},
        {false, 0, 0, 0, 0, 0},
        {true, 77, 1u << 31, int64_t{1} << 40, -1000000000123, 0},
        {true, 2049, 5001, 7, t, t},
        {true, 2049, 5002, 7, t + 1, t + 1},
        {true, 2049, 5003, 7, t + 2, t + 2},
        {true, 2049, 18446744073709551615u, 7, t + 3, t + 3},
    };
    const char* const names[] = {"DSC_0001.JPG", "DSC_0002.JPG", "gone.jpg", "写真.jpg",
                                 "a",            "ab",           "abc",      "x y.jpg"};
    for (int i = 0; i < 8; ++i) {
        PlannedStep step;
        step.entry = i;
        step.source = folder + names[i];
        step.target = i == 7 ? std::string() : folder + "IMG_000" + std::to_string(i) + ".jpg";
        step.sourceIdentity = identities[i];
        step.marks = static_cast<uint8_t>(i % 2 == 0 ? PlannedStep::ThroughTemporary
                                                     : PlannedStep::AcrossFileSystems
                                                           | PlannedStep::RenumbersInodes);
        plan.steps.push_back(step);
    }
    return plan;
}

// Steps that went as planned, and steps that did not, as a run records them.
std::vector<JournalOp> mixedSteps(const PlannedRun& plan, int64_t run)
{
    const auto& s = plan.steps;
    const std::string folder = plan.sourceFolder;
    const auto op = [](JournalOp::Kind kind, int32_t entry, std::string source, std::string target,
                       FileIdentity identity, int64_t oldMtimeNs = 0) {
        JournalOp made;
        made.kind = kind;
        made.entry = entry;
        made.source = std::move(source);
        made.target = std::move(target);
        made.identity = identity;
        made.oldMtimeNs = oldMtimeNs;
        return made;
    };
    FileIdentity renumbered = s[1].sourceIdentity;
    renumbered.inode = 12;
    FileIdentity stamped = s[0].sourceIdentity;
    stamped.mtimeNs = 981169506000000000;
    return {
        op(JournalOp::Rename, 0, s[0].source, s[0].target, s[0].sourceIdentity),
        op(JournalOp::Stamp, 0, s[0].target, {}, stamped, s[0].sourceIdentity.mtimeNs),
        op(JournalOp::Rename, 1, s[1].source, s[1].target, renumbered),
        op(JournalOp::Rename, 3, s[3].source, s[3].target, s[3].sourceIdentity),
        op(JournalOp::Rename, 4, s[4].source, s[4].target, s[4].sourceIdentity),
        op(JournalOp::Rename, 5, s[5].source, s[5].target, s[5].sourceIdentity),
        op(JournalOp::Move, 6, s[6].source, s[6].target, s[6].sourceIdentity),
        // Through temporary names: the planned one, and the form taken
        // when that name was taken.
        op(JournalOp::Rename, 4, s[4].target, folder + temporaryName(run, 4), s[4].sourceIdentity),
        op(JournalOp::Rename, 5, s[5].target, folder + temporaryName(run, 5, 1),
           s[5].sourceIdentity),
        op(JournalOp::Rename, 0, s[0].source, folder + temporaryName(run, 0), s[0].sourceIdentity),
        op(JournalOp::Rename, 1, s[1].source, folder + temporaryName(run, 1), s[1].sourceIdentity),
        op(JournalOp::Rename, 0, folder + temporaryName(run, 0), s[0].target, s[0].sourceIdentity),
        op(JournalOp::Rename, 1, folder + temporaryName(run, 1), s[1].source, s[1].sourceIdentity),
        op(JournalOp::Rename, 5, folder + temporaryName(run, 5, 1), s[5].source,
           s[5].sourceIdentity),
        op(JournalOp::Placed, 2, s[2].source, folder + "copy.jpg", s[4].sourceIdentity),
    };
}

// Steps that went as the plan says are kept by their entry alone and read back
// from the plan: whatever mix of steps a run records, in groups of one step or
// all in one, is read back exactly as recorded.
TEST_F(Journal, StepsAsPlannedAndOthersReadBackExactlyAsRecorded)
{
    for (const int interval : {0, 1 << 30}) {
        SCOPED_TRACE(interval == 0 ? "a group a step" : "one group");
        openJournal();
        journal->setCommitInterval(interval);
        const PlannedRun plan = variedPlan(dir.folder());
        const int64_t id = journal->beginRun(plan);
        ASSERT_GT(id, 0);
        const std::vector<JournalOp> recorded = mixedSteps(plan, id);
        for (const JournalOp& op : recorded)
            journal->record(op.kind, op.entry, op.source, op.target, op.identity, op.oldMtimeNs);
        journal->endRun();
        const auto read = journal->lastRun();
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->ops.size(), recorded.size());
        for (size_t i = 0; i < recorded.size(); ++i) {
            const JournalOp& op = read->ops[recorded.size() - 1 - i];
            EXPECT_EQ(op.seq, static_cast<int64_t>(i));
            EXPECT_EQ(describe(op), describe(recorded[i])) << "step " << i;
        }
    }
}

// A run killed with marks committed and marks still gathering: the next start
// reads back the plan as it was written and exactly the marks committed, the
// last group lost whole.
TEST_F(Journal, AGroupOfMarksCutByAKillLeavesThePlanAndTheGroupsBefore)
{
    const PlannedRun plan = variedPlan(dir.folder());
    const std::string journalPath = stateDir.path("tarnvell/journal.sqlite");
    recorder.setJournal(nullptr);
    journal.reset();
    const int status = tarnvell::test::runInChild([&] {
        RunJournal killed(QString::fromStdString(journalPath));
        killed.setCommitInterval(1 << 30);
        const int64_t id = killed.beginRun(plan);
        const std::vector<JournalOp> steps = mixedSteps(plan, id);
        for (size_t i = 0; i < steps.size(); ++i) {
            const JournalOp& op = steps[i];
            killed.record(op.kind, op.entry, op.source, op.target, op.identity, op.oldMtimeNs);
            if (i == 4) // inside the run of renames as planned
                killed.flush();
        }
        ::kill(::getpid(), SIGKILL);
        return 0;
    });
    ASSERT_EQ(status, -SIGKILL);

    RunJournal next(QString::fromStdString(journalPath));
    auto taken = next.takeInterruptedRuns();
    ASSERT_EQ(taken.size(), 1u);
    const auto& interrupted = taken.front();
    ASSERT_EQ(interrupted.plan.size(), plan.steps.size());
    for (size_t i = 0; i < plan.steps.size(); ++i)
        EXPECT_EQ(describe(interrupted.plan[i]), describe(plan.steps[i]));
    const std::vector<JournalOp> recorded = mixedSteps(plan, interrupted.id);
    ASSERT_EQ(interrupted.marked.size(), 5u);
    for (size_t i = 0; i < interrupted.marked.size(); ++i) {
        EXPECT_EQ(interrupted.marked[i].seq, static_cast<int64_t>(i));
        EXPECT_EQ(describe(interrupted.marked[i]), describe(recorded[i])) << "step " << i;
    }
}

// The steps of a quick rename are marked by entry: a few bytes for all of them.
TEST_F(Journal, ARenameAsPlannedIsMarkedInAFewBytesAndTakenBack)
{
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back("f" + std::to_string(1000 + i) + ".txt");
    view.list1.clear();
    for (const std::string& name : names) {
        dir.write(name, "contents of " + name);
        view.list1.add(name);
    }
    state.SourceFolder = dir.folder();
    state.FileCount = view.list1.count();
    journal->setCommitInterval(1 << 30);
    runIt(tarnvell::core::ModeRename);
    ASSERT_EQ(report().done, 200);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "look");
        db.setDatabaseName(QString::fromStdString(stateDir.path("tarnvell/journal.sqlite")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("SELECT sum(length(data)) FROM steps"));
        ASSERT_TRUE(query.next());
        EXPECT_LT(query.value(0).toInt(), 100);
    }
    QSqlDatabase::removeDatabase("look");
    const RunReport undo = undoLastRun(*journal, nullptr);
    EXPECT_EQ(undo.done, 200);
    for (const std::string& name : names)
        EXPECT_EQ(readFile(dir.path(name)), "contents of " + name);
}

} // namespace
