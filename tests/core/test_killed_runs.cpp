// A run killed (SIGKILL) after every k-th change it makes to the disk, for
// every k of the run, in each mode; then the next start settles what the
// journal's plan says against the disk, and undo brings the folders back to
// exactly what they held before: every name, content and time, nothing more.
//
// The file system calls that change something are counted by wrappers in
// front of the C library's (this binary's own definitions come first), so the
// kill lands exactly after a call, never after a guessed delay.
#include "core/BatchRun.h"
#include "core/Reconcile.h"
#include "core/RunJournal.h"
#include "core/RunRecorder.h"
#include "core/Undo.h"
#include "doubles/FakeMainView.h"
#include "doubles/FixedClock.h"
#include "doubles/ScriptedMessageBoxes.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<int> changesBeforeKill{0}; // 0: counting off
std::atomic<int> changesSeen{0};
// The kill a run gets once its plan is written (planning, which may measure
// the volume with a scratch file of its own, is not counted).
std::atomic<int> killAtChangeOfRun{0};

void countChange()
{
    const int limit = changesBeforeKill.load();
    if (limit > 0 && ++changesSeen == limit)
        ::kill(::getpid(), SIGKILL);
}

template <class Real> Real real(const char* name)
{
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    static const auto call = real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const int result = call(fromDir, from, toDir, to, flags);
    countChange();
    return result;
}

int rename(const char* from, const char* to) noexcept
{
    static const auto call = real<int (*)(const char*, const char*)>("rename");
    const int result = call(from, to);
    countChange();
    return result;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    static const auto call = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = call(fromDir, from, toDir, to, flags);
    countChange();
    return result;
}

int link(const char* from, const char* to) noexcept
{
    static const auto call = real<int (*)(const char*, const char*)>("link");
    const int result = call(from, to);
    countChange();
    return result;
}

int unlink(const char* path) noexcept
{
    static const auto call = real<int (*)(const char*)>("unlink");
    const int result = call(path);
    countChange();
    return result;
}

int futimens(int fd, const struct timespec times[2]) noexcept
{
    static const auto call = real<int (*)(int, const struct timespec*)>("futimens");
    const int result = call(fd, times);
    countChange();
    return result;
}

ssize_t copy_file_range(int in, loff_t* inAt, int out, loff_t* outAt, size_t length,
                        unsigned int flags) noexcept
{
    static const auto call =
        real<ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned)>("copy_file_range");
    const ssize_t result = call(in, inAt, out, outAt, length, flags);
    countChange();
    return result;
}

int syncfs(int fd) noexcept
{
    static const auto call = real<int (*)(int)>("syncfs");
    const int result = call(fd);
    countChange();
    return result;
}

// An exclusive create makes a placeholder or a temporary: a change of its own.
int open(const char* path, int flags, ...)
{
    static const auto call = real<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    const int result = call(path, flags, mode);
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL))
        countChange();
    return result;
}

} // extern "C"

namespace {

using tarnvell::core::BatchRun;
using tarnvell::core::Field;
using tarnvell::core::JobState;
using tarnvell::core::RunJournal;
using tarnvell::core::RunProgress;
using tarnvell::core::RunRecorder;
using tarnvell::platform::ScriptedMessageBoxes;
using tarnvell::test::FakeMainView;
using tarnvell::test::FixedClock;
using tarnvell::test::TempFolder;
using tarnvell::test::TestMount;

// Each name of a folder with a checksum of its contents and its time.
struct FileState {
    QByteArray sum;
    int64_t mtimeNs = 0;
    bool operator==(const FileState&) const = default;
};
using FolderState = std::map<std::string, FileState>;

// fusefat gives a renamed file the time of the rename (the kernel's FAT keeps
// it): there the times are left out of the comparison.
bool g_withTimes = true;

FolderState stateOf(const std::string& folder)
{
    FolderState state;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return state;
    while (const dirent* item = readdir(dir)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info {};
        FileState file;
        if (g_withTimes && lstat((folder + name).c_str(), &info) == 0)
            file.mtimeNs = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
        file.sum = QCryptographicHash::hash(
            QByteArray::fromStdString(tarnvell::test::readFile(folder + name)),
            QCryptographicHash::Sha256);
        state[name] = file;
    }
    closedir(dir);
    return state;
}

std::string describe(const FolderState& state)
{
    std::string text;
    for (const auto& [name, file] : state)
        text += name + " (" + file.sum.toHex().left(8).toStdString() + ", "
            + std::to_string(file.mtimeNs) + ")\n";
    return text;
}

class NoProgress : public RunProgress {
public:
    void started(bool undo, int32_t) override
    {
        // Counting starts once the plan is written: the kill hits the run.
        if (!undo) {
            changesSeen = 0;
            changesBeforeKill = killAtChangeOfRun.load();
        }
    }
    void entry(int32_t, const std::string&) override {}
    void bytes(int64_t, int64_t) override {}
    bool stopRequested() override { return false; }
    void ended() override {}
};

struct Case {
    const char* name;
    int mode;
    bool stamped;
    TestMount::Kind destination; // where copies and moves go
    bool mounted;                // the destination is a file system of its own
    // Renumbering in place through temporary names: a cycle of three, a swap
    // and a shift by one, every file of the run giving its name to another.
    bool renumbering = false;
};

// The folder of a renumbering run and its list; each file holds its name.
const char* const kRenumbered[] = {"p1.jpg", "p2.jpg", "p0.jpg", "p4.jpg",
                                   "p3.jpg", "p6.jpg", "p7.jpg"};

// A run as the window sets it up: start-up defaults, no per-file questions,
// IMG_<n>.jpg unless a test names otherwise.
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
    }
};

class KilledRun : public ::testing::TestWithParam<Case> {};

// The files of the run: small ones, one empty, and a big one (of several copy
// chunks unless it goes through FUSE).
void fill(const std::string& folder, size_t big, bool renumbering)
{
    std::vector<std::pair<std::string, std::string>> files = {
        {"a.jpg", "first picture"},
        {"b.jpg", std::string(big, 'b')},
        {"c.jpg", ""},
        {"d.jpg", "fourth picture"},
        {"e.jpg", "fifth"},
    };
    if (renumbering) {
        files.clear();
        for (const char* name : kRenumbered)
            files.emplace_back(name, std::string("picture ") + name);
    }
    for (const auto& [name, bytes] : files) {
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
        // Times a run would never give: old, with nanoseconds.
        const struct timespec times[2] = {{1000000000, 123456789}, {1000000000, 987654321}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
}

TEST_P(KilledRun, EveryKillIsTakenBackToTheFoldersAsTheyWere)
{
    const Case& c = GetParam();
    std::string whyNot;
    std::unique_ptr<TestMount> mount;
    if (c.mounted) {
        mount = TestMount::make(c.destination, &whyNot);
        if (!mount)
            GTEST_SKIP() << whyNot;
    }
    g_withTimes = c.destination != TestMount::Kind::Fat || !c.mounted || c.mode != 1;
    TempFolder stateDir;
    const QString journalPath = QString::fromStdString(stateDir.path("tarnvell/journal.sqlite"));
    int killedRuns = 0;
    // Every change point of the first entries, every third one later.
    for (int k = 1; k < 200; k += k < 10 ? 1 : 3) {
        SCOPED_TRACE("killed after change " + std::to_string(k));
        TempFolder sourceDisk;
        TempFolder sameDisk;
        // A fresh folder on the mount for each round.
        const std::string onMount = mount ? mount->folder() + "k" + std::to_string(k) + "/" : "";
        if (mount) {
            ASSERT_EQ(mkdir(onMount.c_str(), 0755), 0);
        }
        const bool fat = c.destination == TestMount::Kind::Fat;
        const std::string sourceFolder = c.mode == 1 && mount ? onMount : sourceDisk.folder();
        const std::string dest = c.mode == 1 ? std::string() : mount ? onMount : sameDisk.folder();
        fill(sourceFolder, fat ? 200000 : (4 << 20) + 5, c.renumbering);
        const FolderState sourceBefore = stateOf(sourceFolder);
        const FolderState destBefore = dest.empty() ? FolderState{} : stateOf(dest);

        const int status = tarnvell::test::runInChild([&] {
            PreparedRun prepared;
            auto& [state, view, boxes, clock, run] = prepared;
            if (c.renumbering) {
                // p0 … p6 for the list in this order, through temporary names.
                run.setNoticeBeforeRun(true);
                boxes.choose(1);
                view.setFirstLine(Field::NamePart, "p");
                view.setFirstLine(Field::Digits, "1");
                view.naming.startValueScrolled(0);
                for (const char* name : kRenumbered)
                    view.list1.add(name);
            } else {
                for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
                    view.list1.add(name);
            }
            state.SourceFolder = sourceFolder;
            state.FileCount = view.list1.count();
            state.Mode = c.mode;
            state.DestFolder = dest;
            if (c.stamped) {
                state.StampMode = 3;
                view.text[Field::GivenDate] = "2001/02/03";
                view.text[Field::GivenTime] = "4:05:06";
            }
            RunJournal journal(journalPath);
            // Every other round commits each mark at once; the others lose
            // all the marks of the run, so the disk alone decides.
            journal.setCommitInterval(k % 2 == 0 ? 0 : 60000);
            NoProgress progress;
            RunRecorder recorder(&journal, &progress);
            run.setObserver(&recorder);
            killAtChangeOfRun = k;
            run.execute();
            changesBeforeKill = 0;
            return 0;
        });
        changesBeforeKill = 0;
        ASSERT_TRUE(status == -SIGKILL || status == 0) << status;

        // The next start.
        RunJournal journal(journalPath);
        ASSERT_TRUE(journal.available());
        const auto settled = tarnvell::core::reconcileInterruptedRuns(journal);
        EXPECT_EQ(settled.size(), status == 0 ? 0u : 1u);
        for (const auto& run : settled)
            EXPECT_TRUE(run.unclear.empty()) << run.unclear.front().path << ": "
                                             << run.unclear.front().reason;
        if (c.renumbering && status == 0) {
            // The question counts files, not the halves of their renaming.
            const auto run = journal.lastRun();
            ASSERT_TRUE(run.has_value());
            const std::string question = tarnvell::core::undoQuestion(*run);
            EXPECT_EQ(question.rfind("7 個のファイルの名前を元に戻します\n", 0), 0u) << question;
        }
        const tarnvell::core::RunReport undo = tarnvell::core::undoLastRun(journal, nullptr);
        EXPECT_EQ(undo.failed, 0) << (undo.problems.empty()
                                          ? std::string()
                                          : undo.problems.front().path + ": "
                                                + undo.problems.front().reason);
        EXPECT_EQ(stateOf(sourceFolder), sourceBefore)
            << "now:\n" << describe(stateOf(sourceFolder)) << "before:\n"
            << describe(sourceBefore);
        if (!dest.empty()) {
            EXPECT_EQ(stateOf(dest), destBefore) << "now:\n" << describe(stateOf(dest));
        }
        if (status == 0)
            break; // k went past the run's last change: every point was tried
        ++killedRuns;
        if (HasFailure())
            break;
    }
    EXPECT_GE(killedRuns, 5);
}

// A renumbering killed right after its first half: every file that gives its
// name to another is under its temporary name, none has its new name yet.
struct BetweenHalves {
    const char* name;
    const char* what;
    std::vector<std::string> files;
    std::vector<std::string> list;
    int32_t start;
    int temporaries; // the renames of the first half
};

const BetweenHalves kBetweenHalves[] = {
    {"ShiftByOne", "shift by one", {"p1.jpg", "p2.jpg", "p3.jpg"}, {"p1.jpg", "p2.jpg", "p3.jpg"}, 2, 2},
    {"Swap", "swap", {"p0.jpg", "p1.jpg"}, {"p1.jpg", "p0.jpg"}, 0, 2},
    {"CycleOfThree", "cycle of three", {"p0.jpg", "p1.jpg", "p2.jpg"}, {"p1.jpg", "p2.jpg", "p0.jpg"}, 0, 3},
    {"ReverseBesideAFileOutsideTheRun", "reverse, beside a file outside the run",
     {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "x.jpg"},
     {"p4.jpg", "p3.jpg", "p2.jpg", "p1.jpg"},
     1,
     4},
};

class KilledBetweenHalves : public ::testing::TestWithParam<BetweenHalves> {};

TEST_P(KilledBetweenHalves, TheNextStartPutsEveryFileBackUnderItsOwnName)
{
    const BetweenHalves& c = GetParam();
    g_withTimes = true;
    for (const bool marksLost : {false, true}) {
        SCOPED_TRACE(marksLost ? "every mark lost" : "every mark committed");
        TempFolder stateDir;
        const QString journalPath =
            QString::fromStdString(stateDir.path("tarnvell/journal.sqlite"));
        TempFolder dir;
        for (const std::string& name : c.files) {
            dir.write(name, "picture " + name);
            const struct timespec times[2] = {{1000000000, 5}, {1000000000, 987654321}};
            ASSERT_EQ(utimensat(AT_FDCWD, dir.path(name).c_str(), times, 0), 0);
        }
        const FolderState before = stateOf(dir.folder());

        const int status = tarnvell::test::runInChild([&] {
            PreparedRun prepared;
            auto& [state, view, boxes, clock, run] = prepared;
            run.setNoticeBeforeRun(true);
            boxes.choose(1); // through temporary names
            view.setFirstLine(Field::NamePart, "p");
            view.setFirstLine(Field::Digits, "1");
            view.naming.startValueScrolled(c.start);
            view.select(dir.folder(), {});
            for (const std::string& name : c.list)
                view.list1.add(name);
            state.FileCount = view.list1.count();
            RunJournal journal(journalPath);
            journal.setCommitInterval(marksLost ? 60000 : 0);
            NoProgress progress;
            RunRecorder recorder(&journal, &progress);
            run.setObserver(&recorder);
            killAtChangeOfRun = c.temporaries;
            run.execute();
            return 0;
        });
        changesBeforeKill = 0;
        ASSERT_EQ(status, -SIGKILL) << c.what;

        // Killed between the halves: the files that give their names up wait
        // under the program's temporary names, named after the run.
        const FolderState killed = stateOf(dir.folder());
        int waiting = 0;
        for (const auto& [name, file] : killed)
            waiting += name.rfind("tarnvell-1-", 0) == 0 && name.size() > 4
                    && name.compare(name.size() - 4, 4, ".tmp") == 0
                ? 1
                : 0;
        EXPECT_EQ(waiting, c.temporaries) << c.what << "\n" << describe(killed);

        RunJournal journal(journalPath);
        const auto settled = tarnvell::core::reconcileInterruptedRuns(journal);
        ASSERT_EQ(settled.size(), 1u) << c.what;
        EXPECT_EQ(settled.front().putBack, c.temporaries) << c.what;
        EXPECT_EQ(settled.front().done, 0) << c.what;
        EXPECT_TRUE(settled.front().unclear.empty()) << c.what;
        // Every file back under its own name, with its contents and time.
        EXPECT_EQ(stateOf(dir.folder()), before)
            << c.what << "\nnow:\n" << describe(stateOf(dir.folder()));
        // Nothing of the run is left to take back.
        const tarnvell::core::RunReport undo = tarnvell::core::undoLastRun(journal, nullptr);
        EXPECT_EQ(undo.done, 0) << c.what;
        EXPECT_EQ(undo.failed, 0) << c.what;
        EXPECT_EQ(stateOf(dir.folder()), before) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Renumbering, KilledBetweenHalves, ::testing::ValuesIn(kBetweenHalves),
    [](const ::testing::TestParamInfo<BetweenHalves>& shown) { return std::string(shown.param.name); });

// Files moved from a card to the disk, then the move taken back, the undo
// killed after each of its changes: the copies it writes back onto the card
// need a name there, and a start after the kill removes what it left.
TEST(KilledUndo, AnUndoOfAMoveOffACardKilledHalfWayLeavesNoTemporaryOnTheCard)
{
    std::string whyNot;
    const std::unique_ptr<TestMount> mount = TestMount::make(TestMount::Kind::Fat, &whyNot);
    if (!mount)
        GTEST_SKIP() << whyNot;
    TempFolder stateDir;
    const QString journalPath = QString::fromStdString(stateDir.path("tarnvell/journal.sqlite"));
    int temporariesRemoved = 0;
    int killedUndos = 0;
    for (int k = 1; k < 100; ++k) {
        SCOPED_TRACE("undo killed after change " + std::to_string(k));
        const std::string card = mount->folder() + "u" + std::to_string(k) + "/";
        ASSERT_EQ(mkdir(card.c_str(), 0755), 0);
        TempFolder disk;
        fill(card, 200000, false);
        std::multiset<QByteArray> contents;
        for (const auto& [name, file] : stateOf(card))
            contents.insert(file.sum);
        {
            // The move, by an instance that is gone before the undo starts.
            PreparedRun prepared;
            auto& [state, view, boxes, clock, run] = prepared;
            for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
                view.list1.add(name);
            state.SourceFolder = card;
            state.FileCount = view.list1.count();
            state.Mode = 3;
            state.DestFolder = disk.folder();
            RunJournal journal(journalPath);
            RunRecorder recorder(&journal, nullptr);
            run.setObserver(&recorder);
            run.execute();
            ASSERT_TRUE(boxes.shown().empty());
        }
        const int status = tarnvell::test::runInChild([&] {
            RunJournal journal(journalPath);
            changesSeen = 0;
            changesBeforeKill = k;
            tarnvell::core::undoLastRun(journal, nullptr);
            changesBeforeKill = 0;
            return 0;
        });
        changesBeforeKill = 0;
        ASSERT_TRUE(status == -SIGKILL || status == 0) << status;

        // The next start.
        RunJournal journal(journalPath);
        ASSERT_TRUE(journal.available());
        temporariesRemoved += tarnvell::core::removeUndoLeftovers(journal);
        // Every file kept with its contents (a file whose copy was named
        // back on the card just before the kill is in both places until the
        // undo is done again), and no temporary.
        std::set<QByteArray> now;
        for (const std::string& folder : {card, disk.folder()})
            for (const auto& [name, file] : stateOf(folder)) {
                EXPECT_EQ(name.rfind("tarnvell-", 0), std::string::npos) << folder << name;
                now.insert(file.sum);
            }
        EXPECT_EQ(now, std::set<QByteArray>(contents.begin(), contents.end()));
        if (status == 0)
            break;
        ++killedUndos;
        if (HasFailure())
            break;
    }
    EXPECT_GE(killedUndos, 5);
    EXPECT_GE(temporariesRemoved, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, KilledRun,
    ::testing::Values(Case{"Rename", 1, false, TestMount::Kind::Tmpfs, false},
                      Case{"RenameStamped", 1, true, TestMount::Kind::Tmpfs, false},
                      Case{"Copy", 2, false, TestMount::Kind::Tmpfs, false},
                      Case{"CopyStamped", 2, true, TestMount::Kind::Tmpfs, false},
                      Case{"MoveOntoTmpfs", 3, false, TestMount::Kind::RoomyTmpfs, true},
                      Case{"MoveOntoTmpfsStamped", 3, true, TestMount::Kind::RoomyTmpfs, true},
                      Case{"CopyOntoFat", 2, false, TestMount::Kind::Fat, true},
                      Case{"RenameOnFat", 1, false, TestMount::Kind::Fat, true},
                      Case{"RenumberThroughTemporaries", 1, false, TestMount::Kind::Tmpfs, false,
                           true},
                      Case{"RenumberThroughTemporariesStamped", 1, true, TestMount::Kind::Tmpfs,
                           false, true}),
    [](const ::testing::TestParamInfo<Case>& shown) { return std::string(shown.param.name); });

} // namespace
