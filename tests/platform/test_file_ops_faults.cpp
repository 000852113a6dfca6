// The file operations on volumes that answer wrongly: an error after the
// change was made (a reply lost on a network volume), an error without it, a
// volume filling up, a short read, no rename with flags. The volume is a real
// FUSE file system over a folder (tests/support/faultfs) told which call to
// answer how. Whatever the answers, no file's last name is ever removed.
#include "platform/FailureReason.h"
#include "platform/FileOps.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every flush of a whole file system is passed on; while set, it then answers
// this error, as syncfs does after a write-back error.
int syncfsAnswer = 0;

} // namespace

// Takes the place of the C library's syncfs for this test binary (the
// platform library is linked in statically), the way a preloaded shim would.
extern "C" int syncfs(int fd) noexcept
{
    using Syncfs = int (*)(int);
    static const Syncfs real = reinterpret_cast<Syncfs>(dlsym(RTLD_NEXT, "syncfs"));
    const int result = real(fd);
    if (syncfsAnswer != 0) {
        errno = syncfsAnswer;
        return -1;
    }
    return result;
}

namespace {

using namespace tarnvell::platform;
using tarnvell::test::exists;
using tarnvell::test::namesIn;
using tarnvell::test::readFile;
using tarnvell::test::TempFolder;
using tarnvell::test::TestMount;

struct HookGuard {
    explicit HookGuard(std::function<void(FileStep)> hook) { setFileStepHook(std::move(hook)); }
    ~HookGuard() { setFileStepHook({}); }
};

struct SyncfsGuard {
    explicit SyncfsGuard(int error) { syncfsAnswer = error; }
    ~SyncfsGuard() { syncfsAnswer = 0; }
};

void writeAll(const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(close(fd), 0);
}

#define FAULTY_OR_SKIP(var)                                                                        \
    std::string var##Why;                                                                          \
    auto var = TestMount::make(TestMount::Kind::Faulty, &var##Why);                                \
    if (!var) {                                                                                    \
        GTEST_SKIP() << var##Why;                                                                  \
    }

// The volume answers as told, so the tests below test what they say.
TEST(FaultyVolume, AnswersTheCallsItIsToldTo)
{
    FAULTY_OR_SKIP(vol);
    writeAll(vol->path("a"), "aaaa");
    writeAll(vol->path("b"), "bbbb");
    EXPECT_EQ(namesIn(vol->folder()), (std::set<std::string>{"a", "b"}));

    vol->fault("unlink late err=EIO name=a");
    errno = 0;
    EXPECT_NE(unlink(vol->path("a").c_str()), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_FALSE(exists(vol->path("a")));

    vol->fault("unlink fail err=EIO");
    EXPECT_NE(unlink(vol->path("b").c_str()), 0);
    EXPECT_TRUE(exists(vol->path("b")));

    vol->fault("rename2 fail err=EINVAL");
    errno = 0;
    EXPECT_NE(renameat2(AT_FDCWD, vol->path("b").c_str(), AT_FDCWD, vol->path("c").c_str(),
                        RENAME_NOREPLACE),
              0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(rename(vol->path("b").c_str(), vol->path("c").c_str()), 0);

    vol->fault("write fail err=ENOSPC after=10");
    const int fd = open(vol->path("d").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write(fd, "0123456789abcdef", 16), 10);
    errno = 0;
    EXPECT_LT(write(fd, "abcdef", 6), 0);
    EXPECT_EQ(errno, ENOSPC);
    close(fd);

    vol->fault("flush late err=EIO name=c");
    const int c = open(vol->path("c").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(c, 0);
    EXPECT_NE(close(c), 0);
    EXPECT_EQ(vol->faultsAnswered(), 5);
}

// ---------------------------------------------------------------------------
// Rename, and a move within one volume, where the volume answers wrongly:
// whatever it answers, the file keeps one name, and the outcome says which.

struct RenameFault {
    const char* what;
    std::vector<std::string> rules;
    bool done; // the file ends under the new name (else under the old one)
    int error; // errno when not done
};

const RenameFault kRenameFaults[] = {
    {"rename done, then EIO", {"rename2 late err=EIO"}, true, 0},
    {"rename refused with EIO", {"rename2 fail err=EIO"}, false, EIO},
    // Without rename with flags (NFS, FUSE servers without rename2): link + unlink.
    {"no rename2", {"rename2 fail err=EINVAL times=0"}, true, 0},
    {"no rename2, old name removed, then EIO",
     {"rename2 fail err=EINVAL times=0", "unlink late err=EIO name=a.jpg"},
     true,
     0},
    {"no rename2, old name kept with EIO",
     {"rename2 fail err=EINVAL times=0", "unlink fail err=EIO name=a.jpg"},
     false,
     EIO},
    {"no rename2, new name linked, then EIO",
     {"rename2 fail err=EINVAL times=0", "link late err=EIO"},
     true,
     0},
    {"no rename2, link refused with EIO",
     {"rename2 fail err=EINVAL times=0", "link fail err=EIO"},
     false,
     EIO},
    // Neither rename2 nor links (a FAT-like server): through a placeholder.
    {"no rename2 or link, rename done, then EIO",
     {"rename2 fail err=EINVAL times=0", "link fail err=EPERM times=0",
      "rename late err=EIO name=a.jpg"},
     true,
     0},
    {"no rename2 or link, rename refused with EIO",
     {"rename2 fail err=EINVAL times=0", "link fail err=EPERM times=0",
      "rename fail err=EIO name=a.jpg"},
     false,
     EIO},
};

TEST(FileOpsOnFaultyVolumes, ARenameOrMoveWithinTheVolumeLeavesTheFileOneName)
{
    FAULTY_OR_SKIP(vol);
    for (const bool move : {false, true}) {
        for (const RenameFault& fault : kRenameFaults) {
            for (const bool empty : {false, true}) {
                SCOPED_TRACE(std::string(fault.what) + (move ? ", move" : ", rename")
                             + (empty ? ", empty file" : ""));
                vol->fault("clear");
                const std::string contents = empty ? "" : "photo";
                writeAll(vol->path("a.jpg"), contents);
                for (const std::string& rule : fault.rules)
                    vol->fault(rule);

                errno = 0;
                const bool done = move ? MoveFile(vol->path("a.jpg"), vol->path("p0000.jpg"))
                                       : RenameFile(vol->path("a.jpg"), vol->path("p0000.jpg"));
                const int error = errno;
                vol->fault("clear");

                EXPECT_EQ(done, fault.done);
                const std::string kept = fault.done ? "p0000.jpg" : "a.jpg";
                EXPECT_EQ(namesIn(vol->folder()), std::set<std::string>{kept});
                EXPECT_EQ(readFile(vol->path(kept)), contents);
                if (!fault.done) {
                    EXPECT_EQ(error, fault.error);
                }
                for (const std::string& name : namesIn(vol->folder()))
                    unlink(vol->path(name).c_str());
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Delete: an error after the name went is a delete done.

TEST(FileOpsOnFaultyVolumes, ADeleteAnsweredWithAnErrorAfterItWasDoneCountsAsDone)
{
    FAULTY_OR_SKIP(vol);
    writeAll(vol->path("a.jpg"), "a");
    writeAll(vol->path("b.jpg"), "b");
    vol->fault("unlink late err=EIO name=a.jpg");
    EXPECT_TRUE(DeleteFile(vol->path("a.jpg")));
    vol->fault("unlink fail err=EIO name=b.jpg");
    errno = 0;
    EXPECT_FALSE(DeleteFile(vol->path("b.jpg")));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(namesIn(vol->folder()), std::set<std::string>{"b.jpg"});
}

// ---------------------------------------------------------------------------
// A copy, or a move, onto the volume: a failure anywhere leaves no partial
// file and no temporary, the source untouched; an error after the final name
// was given is a copy made.

struct WriteFault {
    const char* what;
    const char* rule;
    bool done;
    int error;
};

const WriteFault kWriteFaults[] = {
    {"final name given, then EIO", "rename2 late err=EIO name=p0000.jpg", true, 0},
    {"final name refused with EIO", "rename2 fail err=EIO name=p0000.jpg", false, EIO},
    {"close answers EIO", "flush late err=EIO", false, EIO},
    {"volume full after 100 kB", "write fail err=ENOSPC after=100000", false, ENOSPC},
};

TEST(FileOpsOnFaultyVolumes, ACopyOrMoveOntoTheVolumeIsWholeOrNotThere)
{
    FAULTY_OR_SKIP(vol);
    const std::string photo(300000, 'p');
    for (const bool move : {false, true}) {
        for (const WriteFault& fault : kWriteFaults) {
            SCOPED_TRACE(std::string(fault.what) + (move ? ", move" : ", copy"));
            TempFolder disk;
            const std::string source = disk.write("a.jpg", photo);
            vol->fault("clear");
            vol->fault(fault.rule);
            errno = 0;
            const bool done = move ? MoveFile(source, vol->path("p0000.jpg"))
                                   : CopyFileNoReplace(source, vol->path("p0000.jpg"));
            const int error = errno;
            vol->fault("clear");
            EXPECT_EQ(done, fault.done);
            if (fault.done) {
                EXPECT_EQ(namesIn(vol->folder()), std::set<std::string>{"p0000.jpg"});
                EXPECT_EQ(readFile(vol->path("p0000.jpg")), photo);
                EXPECT_EQ(exists(source), !move);
            } else {
                EXPECT_EQ(error, fault.error);
                EXPECT_EQ(namesIn(vol->folder()), std::set<std::string>{});
                EXPECT_EQ(readFile(source), photo);
            }
            for (const std::string& name : namesIn(vol->folder()))
                unlink(vol->path(name).c_str());
        }
    }
}

// ---------------------------------------------------------------------------
// A move off the volume onto another file system: the copy is made, then the
// source's name is removed. An error answered after the removal is a move
// done, and the copy (now the only one) stays.

TEST(FileOpsOnFaultyVolumes, AMoveOffTheVolumeKeepsTheCopyWhenTheSourceWentDespiteAnError)
{
    FAULTY_OR_SKIP(vol);
    for (const bool batched : {false, true}) {
        for (const bool late : {true, false}) {
            SCOPED_TRACE(std::string(late ? "source removed, then EIO" : "removal refused")
                         + (batched ? ", batched" : ""));
            TempFolder disk;
            vol->fault("clear");
            writeAll(vol->path("a.jpg"), "photo");
            vol->fault(std::string("unlink ") + (late ? "late" : "fail") + " err=EIO name=a.jpg");
            const std::string target = disk.path("p0000.jpg");
            int error = 0;
            bool done = false;
            if (batched) {
                MoveBatch batch;
                errno = 0;
                const MoveBatch::Outcome outcome = batch.move(vol->path("a.jpg"), target);
                // Moves off a FUSE volume onto a disk wait for the disk's flush.
                ASSERT_EQ(outcome, MoveBatch::Outcome::Waiting);
                const std::vector<MoveBatch::Settled> settled = batch.settle();
                ASSERT_EQ(settled.size(), 1u);
                error = settled[0].error;
                done = error == 0;
            } else {
                errno = 0;
                done = MoveFile(vol->path("a.jpg"), target);
                error = done ? 0 : errno;
            }
            EXPECT_EQ(vol->faultsAnswered(), 1);
            if (late) {
                EXPECT_TRUE(done);
                EXPECT_EQ(readFile(target), "photo");
                EXPECT_FALSE(exists(vol->path("a.jpg")));
            } else {
                EXPECT_FALSE(done);
                EXPECT_EQ(error, EIO);
                EXPECT_EQ(readFile(vol->path("a.jpg")), "photo");
                // The source stays, so its copy (still the very file written)
                // is taken back: no second copy.
                EXPECT_FALSE(exists(target));
            }
            unlink(vol->path("a.jpg").c_str());
        }
    }
}

// The source cannot be removed, and meanwhile another program has put its own
// file of the same length under the target name: that file is not the copy,
// and stays.
TEST(FileOpsOnFaultyVolumes, AFileAnotherProgramPutAtTheTargetIsNeverTakenForTheCopy)
{
    FAULTY_OR_SKIP(vol);
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "at once");
        TempFolder disk;
        vol->fault("clear");
        writeAll(vol->path("a.jpg"), "mine!");
        vol->fault("unlink fail err=EACCES name=a.jpg");
        const std::string target = disk.path("p0000.jpg");
        HookGuard hook([&](FileStep step) {
            if (step == FileStep::MoveCopied) {
                const std::string theirs = disk.write("their.tmp", "their");
                ASSERT_EQ(rename(theirs.c_str(), target.c_str()), 0);
            }
        });
        int error = 0;
        if (batched) {
            MoveBatch batch;
            ASSERT_EQ(batch.move(vol->path("a.jpg"), target), MoveBatch::Outcome::Waiting);
            const std::vector<MoveBatch::Settled> settled = batch.settle();
            ASSERT_EQ(settled.size(), 1u);
            error = settled[0].error;
        } else {
            errno = 0;
            EXPECT_FALSE(MoveFile(vol->path("a.jpg"), target));
            error = errno;
        }
        EXPECT_EQ(error, EACCES);
        EXPECT_EQ(readFile(target), "their");
        EXPECT_EQ(readFile(vol->path("a.jpg")), "mine!");
        unlink(vol->path("a.jpg").c_str());
    }
}

// The flush that settles a batch of moves fails: the sources stay, and each
// copy is taken back only while its name still reaches the very file written.
TEST(FileOps, AFailedSettleTakesBackOnlyItsOwnCopies)
{
    std::string why;
    auto other = TestMount::make(TestMount::Kind::RoomyTmpfs, &why);
    if (!other)
        GTEST_SKIP() << why;
    TempFolder disk;
    const std::string a = disk.write("a.jpg", "aaa");
    const std::string b = disk.write("b.jpg", "bbb");
    std::vector<MoveBatch::Settled> settled;
    {
        MoveBatch batch;
        ASSERT_EQ(batch.move(a, other->path("p0000.jpg")), MoveBatch::Outcome::Waiting);
        ASSERT_EQ(batch.move(b, other->path("p0001.jpg")), MoveBatch::Outcome::Waiting);
        // Another program puts its own file of the same length at b's target.
        const std::string theirs = other->path("their.tmp");
        writeAll(theirs, "xyz");
        ASSERT_EQ(rename(theirs.c_str(), other->path("p0001.jpg").c_str()), 0);
        SyncfsGuard failing(EIO);
        settled = batch.settle();
    }
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_EQ(settled[0].error, EIO);
    EXPECT_EQ(settled[1].error, EIO);
    EXPECT_EQ(readFile(a), "aaa");
    EXPECT_EQ(readFile(b), "bbb");
    EXPECT_FALSE(exists(other->path("p0000.jpg")));
    EXPECT_EQ(readFile(other->path("p0001.jpg")), "xyz");
}

// ---------------------------------------------------------------------------
// Each failure carries the error of the call that failed.

TEST(FileOps, AFailedCopySaysWhyInItsOwnWords)
{
    TempFolder disk;
    const std::string big(3 << 20, 'b');
    // A big copy onto a name that exists is refused before any byte is copied.
    const std::string source = disk.write("big.jpg", big);
    disk.write("p0000.jpg", "taken");
    errno = 0;
    EXPECT_FALSE(CopyFileNoReplace(source, disk.path("p0000.jpg")));
    EXPECT_EQ(failureReasonText(errno), "同名のファイルが既にあります");
    EXPECT_EQ(readFile(disk.path("p0000.jpg")), "taken");

    // A source cut short by another program while it is copied.
    setCopyChunkBytes(64 << 10);
    const std::string large = disk.write("large.jpg", std::string(3 * (64 << 10), 'l'));
    {
        int chunks = 0;
        HookGuard hook([&](FileStep step) {
            if (step == FileStep::CopyChunkWritten && chunks++ == 0) {
                ASSERT_EQ(truncate(large.c_str(), 32 << 10), 0);
            }
        });
        errno = ENOENT; // what an earlier call may have left
        EXPECT_FALSE(CopyFileNoReplace(large, disk.path("p0001.jpg")));
        EXPECT_EQ(failureReasonText(errno), "処理の途中で元のファイルが変更されました");
        EXPECT_FALSE(exists(disk.path("p0001.jpg")));
    }
    setCopyChunkBytes(0);
}

TEST(FileOpsOnFaultyVolumes, AShortReadFailsTheCopyAsAReadError)
{
    FAULTY_OR_SKIP(vol);
    TempFolder disk;
    writeAll(vol->path("a.jpg"), std::string(3 << 20, 'a'));
    vol->fault("read short times=0");
    errno = ENOENT; // what an earlier call may have left
    EXPECT_FALSE(CopyFileNoReplace(vol->path("a.jpg"), disk.path("p0000.jpg")));
    EXPECT_EQ(failureReasonText(errno), "読み書きの途中でエラーが発生しました");
    EXPECT_FALSE(exists(disk.path("p0000.jpg")));
    vol->fault("clear");
}

} // namespace
