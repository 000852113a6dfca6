// The file operations on the file systems photos travel through (disk, tmpfs,
// FAT and exFAT cards), with another program acting at the dangerous moments
// through the step hook, a process killed mid-copy, odd files and full or
// read-only volumes.
#include "platform/DosDateTime.h"
#include "platform/FileOps.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace tarnvell::platform;
using tarnvell::test::exists;
using tarnvell::test::kindName;
using tarnvell::test::namesIn;
using tarnvell::test::readFile;
using tarnvell::test::runInChild;
using tarnvell::test::TempFolder;
using tarnvell::test::TestMount;
using Kind = TestMount::Kind;

// Clears the hook however the test ends.
struct HookGuard {
    // The hook is held outside this object, so declare the guard after the locals its lambda
    // captures by reference: it is then destroyed before them, and no step can reach a dead
    // variable.
    explicit HookGuard(std::function<void(FileStep)> hook) { setFileStepHook(std::move(hook)); }
    // Sets an empty hook rather than the one that was there before, so guards must not be nested:
    // the end of the inner one would leave the outer one without its hook.
    ~HookGuard() { setFileStepHook({}); }
};

// The flags decide how an existing file is met: O_CREAT | O_EXCL insists on a new name, O_APPEND
// adds to a file that must already be there. A failed ASSERT returns from this helper only; the
// calling test records the failure and goes on.
void writeAll(const std::string& path, const std::string& bytes, int flags)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(close(fd), 0);
}

// Sets access and modification time alike to a whole second, so comparing tv_sec alone is enough
// later on.
void setMtime(const std::string& path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Uses lstat, so a link is described itself and not its target. ASSERT needs a function returning
// void, hence EXPECT: on failure the caller gets an all-zero struct and the test is marked as
// failed.
struct stat statOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Expands to plain statements and not to a block of its own, so that the mount variable stays
// alive in the caller's scope. GTEST_SKIP returns from the function, so in a loop over card kinds
// the first kind that cannot be mounted ends the whole test. The ## before __VA_ARGS__ drops the
// comma when no further argument is given.
#define MOUNT_OR_SKIP(var, kind, ...)                                                              \
    std::string var##Why;                                                                          \
    auto var = TestMount::make(kind, &var##Why, ##__VA_ARGS__);                                    \
    if (!var) {                                                                                    \
        GTEST_SKIP() << var##Why;                                                                  \
    }

// ---------------------------------------------------------------------------
// Another program saves at the target while the name is being given.

enum class Save { Exclusive, ReplaceByRename, Truncate };

// Names the case in the trace of a failing check. The switch has no default, so compilers can warn
// when an enumerator is added without a label; the return after it covers values outside the enum.
const char* saveName(Save save)
{
    switch (save) {
    case Save::Exclusive:
        return "exclusive create";
    case Save::ReplaceByRename:
        return "temporary + rename";
    case Save::Truncate:
        return "create or truncate";
    }
    return "?";
}

// Saves "theirs" at the path the way another program might; true when its
// save went through.
bool saveTheirs(const std::string& path, Save save)
{
    const std::string theirs = "theirs";
    if (save == Save::ReplaceByRename) {
        // The temporary sits beside the target because rename works only within one file system.
        const std::string temp = path + ".their-tmp";
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = write(fd, theirs.data(), theirs.size()) == 6;
        close(fd);
        return written && rename(temp.c_str(), path.c_str()) == 0;
    }
    // Exclusive gives up when the name is taken, while Truncate opens whatever file is there and
    // empties it in place. The second would therefore destroy a photo already standing under the
    // name.
    const int flags = save == Save::Exclusive ? O_CREAT | O_EXCL : O_CREAT | O_TRUNC;
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, theirs.data(), theirs.size()) == 6;
    // The close comes first in the condition so that the descriptor is released even when the
    // write fell short.
    return close(fd) == 0 && written;
}

// The other program's save runs inside the operation, at the moment before the final name is
// given. If the save went through, the operation must fail with EEXIST and both contents must
// survive; if the save was refused, the operation must succeed. Three ways of saving, each against
// a copy and a rename, make six cases per card kind.
TEST(FileOpsOnCards, AFileSavedAtTheTargetWhileItsNameIsGivenIsNeverReplaced)
{
    for (const Kind kind : {Kind::Fat, Kind::ExFat}) {
        MOUNT_OR_SKIP(card, kind);
        for (const Save save : {Save::Exclusive, Save::ReplaceByRename, Save::Truncate}) {
            for (const bool copy : {false, true}) {
                SCOPED_TRACE(std::string(kindName(kind)) + ", " + saveName(save)
                             + (copy ? ", copy" : ", rename"));
                TempFolder disk;
                const std::string source =
                    copy ? disk.write("mine.jpg", "mine") : card->path("mine.jpg");
                if (!copy)
                    writeAll(source, "mine", O_CREAT | O_EXCL);
                const std::string target = card->path("p0000.jpg");
                bool theirsSaved = false;
                int reached = 0;
                HookGuard hook([&](FileStep step) {
                    // The counter lets only the first arrival at this step save, so an operation
                    // that reaches the step again does not meet a second save.
                    if (step == FileStep::BeforeFinalName && reached++ == 0)
                        theirsSaved = saveTheirs(target, save);
                });

                const bool done =
                    copy ? CopyFileNoReplace(source, target) : RenameFile(source, target);
                // Taken at once, because the file reads and checks that follow may overwrite
                // errno.
                const int error = errno;

                if (theirsSaved) {
                    EXPECT_FALSE(done);
                    EXPECT_EQ(error, EEXIST) << "the step fails for the name that is taken";
                    EXPECT_EQ(readFile(target), "theirs");
                    EXPECT_EQ(readFile(source), "mine");
                } else {
                    EXPECT_TRUE(done);
                    EXPECT_EQ(readFile(target), "mine");
                }
                // The card outlives the inner loops and the next round creates its files with
                // O_EXCL, so both names must go. After a successful rename the source is already
                // gone and its unlink just fails.
                unlink(target.c_str());
                unlink(source.c_str());
            }
        }
    }
}

// FAT and exFAT find a name whatever its case but keep the spelling they were given. So b.jpg and
// B.jpg both reach B.JPG and count as taken, while p0000.TXT and p0000.txt are one file, whose
// rename has to succeed as a change of spelling.
TEST(FileOpsOnCards, ExistingTargetsAreRefusedAndCaseOnlyRenamesWork)
{
    for (const Kind kind : {Kind::Fat, Kind::ExFat}) {
        MOUNT_OR_SKIP(card, kind);
        SCOPED_TRACE(kindName(kind));
        TempFolder disk;
        writeAll(card->path("a.jpg"), "aaa", O_CREAT | O_EXCL);
        writeAll(card->path("B.JPG"), "bbb", O_CREAT | O_EXCL);
        EXPECT_FALSE(RenameFile(card->path("a.jpg"), card->path("B.JPG")));
        // Another spelling of another file is that file on a card.
        EXPECT_FALSE(RenameFile(card->path("a.jpg"), card->path("b.jpg")));
        EXPECT_FALSE(CopyFileNoReplace(disk.write("s", "new"), card->path("b.jpg")));
        EXPECT_FALSE(MoveFile(disk.path("s"), card->path("B.jpg")));
        EXPECT_EQ(readFile(card->path("a.jpg")), "aaa");
        EXPECT_EQ(readFile(card->path("B.JPG")), "bbb");
        EXPECT_TRUE(exists(disk.path("s")));

        writeAll(card->path("p0000.TXT"), "ppp", O_CREAT | O_EXCL);
        EXPECT_TRUE(RenameFile(card->path("p0000.TXT"), card->path("p0000.txt")));
        // The folder listing is compared because opening the file proves nothing here: either
        // spelling would open it, whether or not the rename took effect.
        EXPECT_EQ(namesIn(card->folder()), (std::set<std::string>{"a.jpg", "B.JPG", "p0000.txt"}));
        EXPECT_EQ(readFile(card->path("p0000.txt")), "ppp");
        EXPECT_TRUE(RenameFile(card->path("p0000.txt"), card->path("p0000.txt")));
    }
}

TEST(FileOpsOnCards, CopiesAndMovesOntoACardSucceedAndKeepTheTime)
{
    for (const Kind kind : {Kind::Fat, Kind::ExFat}) {
        MOUNT_OR_SKIP(card, kind);
        SCOPED_TRACE(kindName(kind));
        TempFolder disk;
        const std::string photo(300000, 'p');
        // An even second: FAT keeps times in two-second steps.
        const time_t when = 1700000000;
        const std::string copied = disk.write("c.jpg", photo);
        // The extra letter makes the two photos differ, so contents that ended up under the wrong
        // name would be noticed.
        const std::string moved = disk.write("m.jpg", photo + "m");
        setMtime(copied, when);
        setMtime(moved, when);

        ASSERT_TRUE(CopyFileNoReplace(copied, card->path("p0000.jpg")));
        ASSERT_TRUE(MoveFile(moved, card->path("p0001.jpg")));

        EXPECT_EQ(readFile(card->path("p0000.jpg")), photo);
        EXPECT_EQ(readFile(card->path("p0001.jpg")), photo + "m");
        EXPECT_EQ(statOf(card->path("p0000.jpg")).st_mtim.tv_sec, when);
        EXPECT_EQ(statOf(card->path("p0001.jpg")).st_mtim.tv_sec, when);
        EXPECT_TRUE(exists(copied));
        EXPECT_FALSE(exists(moved));
        // Nothing but the two photos: no temporary stays behind.
        EXPECT_EQ(namesIn(card->folder()), (std::set<std::string>{"p0000.jpg", "p0001.jpg"}));

        // A sparse file arrives whole, holes as zeros where the card keeps none.
        const std::string sparse = disk.path("sparse.img");
        {
            const int fd = open(sparse.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            // Three bytes at 1 MiB, in a file then extended to 3 MiB, leave a hole on either side
            // of the data. The copy has to get both a leading and a trailing hole right, the last
            // one up to the full length.
            ASSERT_EQ(pwrite(fd, "mid", 3, 1 << 20), 3);
            ASSERT_EQ(ftruncate(fd, 3 << 20), 0);
            close(fd);
        }
        ASSERT_TRUE(CopyFileNoReplace(sparse, card->path("sparse.img")));
        EXPECT_EQ(readFile(card->path("sparse.img")), readFile(sparse));
        ASSERT_EQ(unlink(card->path("sparse.img").c_str()), 0);

        // And back from the card to the disk.
        ASSERT_TRUE(MoveFile(card->path("p0001.jpg"), disk.path("back.jpg")));
        EXPECT_EQ(readFile(disk.path("back.jpg")), photo + "m");
        EXPECT_EQ(statOf(disk.path("back.jpg")).st_mtim.tv_sec, when);
        EXPECT_FALSE(exists(card->path("p0001.jpg")));
    }
}

// ---------------------------------------------------------------------------
// A move across file systems whose source changes while it is copied.

TEST(FileOps, MoveAcrossFileSystemsKeepsASourceChangedDuringTheCopy)
{
    MOUNT_OR_SKIP(other, Kind::Tmpfs);
    struct Change {
        const char* what;
        std::function<void(const std::string&)> apply;
    };
    // The first change puts a different file under the name; the second keeps the same file but
    // alters its size and time. Comparing only the file's identity would miss the second change,
    // and either one must keep the source from being removed.
    const Change changes[] = {
        {"saved anew under the name",
         [](const std::string& path) {
             writeAll(path + ".new", "newer version", O_CREAT | O_EXCL);
             ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
         }},
        {"written in place",
         [](const std::string& path) { writeAll(path, " and more", O_APPEND); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        TempFolder disk;
        const std::string source = disk.write("photo.jpg", "old version");
        // An old time makes the later write show: it moves the modification time far from this
        // value, even where time stamps are coarse.
        setMtime(source, 1600000000);
        std::string expectedSource;
        HookGuard hook([&](FileStep step) {
            if (step == FileStep::MoveCopied) {
                change.apply(source);
                // Read after the change because the result differs by case: "newer version" for
                // the first, "old version and more" for the second. The check below that it is not
                // empty also proves that the hook ran.
                expectedSource = readFile(source);
            }
        });
        const std::string target = other->path("p0000.jpg");

        EXPECT_FALSE(MoveFile(source, target));
        ASSERT_FALSE(expectedSource.empty());
        EXPECT_EQ(readFile(source), expectedSource);
        // The move reports failure and yet its copy stays. In the case saved anew, that copy is
        // the only place where the old version still exists.
        EXPECT_EQ(readFile(target), "old version");
        unlink(target.c_str());
    }
}

// ---------------------------------------------------------------------------
// Moves of one run sharing their flush: each copy is in place at once, the
// sources go together, and each only while it is still the file copied.

TEST(FileOps, BatchedMovesRemoveTheirSourcesOnlyWhenSettled)
{
    MOUNT_OR_SKIP(other, Kind::Tmpfs);
    TempFolder disk;
    const std::string a = disk.write("a.jpg", "aaa");
    const std::string b = disk.write("b.jpg", "bbb");
    const std::string c = disk.write("c.jpg", "ccc");
    const std::string near = disk.write("near.jpg", "nnn");
    int removals = 0;
    // Acting on the second report alone makes b change exactly once. An append at each report
    // would leave more than the "bbb, newer" expected at the end.
    HookGuard hook([&](FileStep step) {
        // b is saved anew after its copy was made, before the sources go.
        if (step == FileStep::MoveCopied && ++removals == 2)
            writeAll(b, ", newer", O_APPEND);
    });

    std::vector<MoveBatch::Settled> settled;
    {
        MoveBatch batch;
        EXPECT_EQ(batch.move(a, other->path("p0000.jpg")), MoveBatch::Outcome::Waiting);
        EXPECT_EQ(batch.move(b, other->path("p0001.jpg")), MoveBatch::Outcome::Waiting);
        // Within one file system a move is a rename, done at once.
        EXPECT_EQ(batch.move(near, disk.path("moved.jpg")), MoveBatch::Outcome::Moved);
        EXPECT_EQ(batch.move(c, other->path("p0002.jpg")), MoveBatch::Outcome::Waiting);
        // Copies complete under their names; every source still there.
        EXPECT_EQ(readFile(other->path("p0001.jpg")), "bbb");
        // Waiting means copied but not finished: the three sources must still be there, while
        // near.jpg, renamed at once, is already gone.
        EXPECT_TRUE(exists(a) && exists(b) && exists(c));
        EXPECT_FALSE(exists(near));
        EXPECT_TRUE(batch.waiting());
        settled = batch.settle();
        EXPECT_FALSE(batch.waiting());
    }
    // Four moves give three entries, in the order they were asked for: near.jpg was done at once,
    // so it does not turn up in the result of settle.
    ASSERT_EQ(settled.size(), 3u);
    EXPECT_EQ(settled[0].source, a);
    EXPECT_EQ(settled[0].error, 0);
    EXPECT_EQ(settled[1].source, b);
    // Only b fails, since it grew from "bbb" to "bbb, newer" after it was copied. The sources on
    // either side of it still go, so one changed file does not hold up the rest of the batch.
    EXPECT_EQ(settled[1].error, ESTALE);
    EXPECT_EQ(settled[2].target, other->path("p0002.jpg"));
    EXPECT_EQ(settled[2].error, 0);
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(exists(c));
    EXPECT_EQ(readFile(b), "bbb, newer");
    EXPECT_EQ(readFile(other->path("p0001.jpg")), "bbb");
    EXPECT_EQ(namesIn(other->folder()),
              (std::set<std::string>{"p0000.jpg", "p0001.jpg", "p0002.jpg"}));
}

TEST(FileOps, BatchedMovesFinishWhenTheBatchEnds)
{
    MOUNT_OR_SKIP(other, Kind::Tmpfs);
    TempFolder disk;
    const std::string a = disk.write("a.jpg", "aaa");
    {
        // There is no call to settle: the end of this block must complete the waiting move. A
        // destructor cannot return the outcome of each file, so a caller that needs it has to call
        // settle first.
        MoveBatch batch;
        ASSERT_EQ(batch.move(a, other->path("p0000.jpg")), MoveBatch::Outcome::Waiting);
    }
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(readFile(other->path("p0000.jpg")), "aaa");
}

TEST(FileOpsOnCards, MovesOntoACardAreCompletedOneByOne)
{
    // A flush of a whole FUSE volume may never reach its server: each move onto
    // a card is flushed and its source removed before the next.
    for (const Kind kind : {Kind::Fat, Kind::ExFat}) {
        MOUNT_OR_SKIP(card, kind);
        SCOPED_TRACE(kindName(kind));
        TempFolder disk;
        const std::string a = disk.write("a.jpg", "aaa");
        MoveBatch batch;
        // The same call gives Waiting onto tmpfs and Moved onto a card. Callers must handle both,
        // as the volumes involved decide which one comes.
        EXPECT_EQ(batch.move(a, card->path("p0000.jpg")), MoveBatch::Outcome::Moved);
        EXPECT_FALSE(batch.waiting());
        EXPECT_FALSE(exists(a));
        EXPECT_EQ(readFile(card->path("p0000.jpg")), "aaa");
    }
}

// A run's moves killed after their copies were made, before any source went:
// every photo is still at its old name, and its copy is whole.
TEST(FileOps, AKilledBatchOfMovesLosesNoFile)
{
    MOUNT_OR_SKIP(other, Kind::RoomyTmpfs);
    TempFolder disk;
    const std::vector<std::string> names{"a.jpg", "b.jpg", "c.jpg"};
    for (const std::string& name : names)
        disk.write(name, std::string(100000, name[0]));
    // SIGKILL cannot be caught, so no destructor runs in the child and the batch gets no chance to
    // finish its moves. A return of 1 means that a move did not wait, 2 that settle came back
    // without the kill. All three copies can be whole afterwards only if the step is first
    // reported once the last one is made, that is, within settle.
    const int status = runInChild([&] {
        setFileStepHook([](FileStep step) {
            if (step == FileStep::MoveCopied)
                ::kill(::getpid(), SIGKILL);
        });
        MoveBatch batch;
        for (size_t i = 0; i < names.size(); ++i)
            if (batch.move(disk.path(names[i]), other->path("p000" + std::to_string(i) + ".jpg"))
                != MoveBatch::Outcome::Waiting)
                return 1;
        batch.settle();
        return 2;
    });
    // A death by signal comes back as the negated signal number, which keeps it apart from the
    // lambda's own results 1 and 2.
    ASSERT_EQ(status, -SIGKILL);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(readFile(disk.path(names[i])), std::string(100000, names[i][0]));
        EXPECT_EQ(readFile(other->path("p000" + std::to_string(i) + ".jpg")),
                  std::string(100000, names[i][0]));
    }
}

// ---------------------------------------------------------------------------
// A process killed in the middle of a copy.

TEST(FileOps, AKillMidCopyLeavesNoFileUnderTheFinalName)
{
    // Mounts the card without the skipping macro, so that a machine that cannot provide FAT still
    // runs the test on the disk folder and prints a note about the missing half.
    std::string why;
    auto card = TestMount::make(Kind::Fat, &why);
    TempFolder disk;
    TempFolder dest;
    // Stretches of 64 KiB: a file of six of them stands for a photo of six.
    setCopyChunkBytes(64 << 10);
    // The length is 393216 bytes, six times 65536, so a kill at the first written stretch comes
    // with more of the file still to copy.
    const std::string source = disk.write("big.jpg", std::string(6 * (64 << 10), 'k'));
    std::vector<std::string> folders = {dest.folder()};
    if (card)
        folders.push_back(card->folder());
    else
        std::printf("[ note     ] kill mid-copy on FAT not tried: %s\n", why.c_str());
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string target = folder + "p0000.jpg";
        const int status = runInChild([&] {
            // Set inside the child, the hook dies with it. The parent's hook is untouched and
            // needs no guard.
            setFileStepHook([](FileStep step) {
                if (step == FileStep::CopyChunkWritten)
                    raise(SIGKILL);
            });
            return CopyFileNoReplace(source, target) ? 0 : 1;
        });
        EXPECT_EQ(status, -SIGKILL);
        EXPECT_FALSE(exists(target));
        // Only the program's own temporary, visible and recognisable (a card
        // shows dot-files too), which the next start removes with the journal.
        for (const std::string& name : namesIn(folder))
            EXPECT_EQ(name.rfind("tarnvell-", 0), 0u) << name;
    }
    // The stretch size is not tied to any scope and would otherwise carry over into later tests.
    setCopyChunkBytes(0);
}

// ---------------------------------------------------------------------------
// Entries that are not regular files fail at once, in every mode that opens.

TEST(FileOps, FifosSocketsDevicesAndFoldersFailAtOnce)
{
    MOUNT_OR_SKIP(other, Kind::Tmpfs);
    TempFolder dir;
    // A plain open of a FIFO for reading blocks until a writer appears, and reading /dev/zero
    // never reaches an end. Code that opened its source without checking the kind would hang on
    // the one and fill the target from the other.
    ASSERT_EQ(mkfifo(dir.path("fifo.jpg").c_str(), 0644), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.path("socket.jpg");
    // The path must be strictly shorter than the array: string::copy writes no terminator, so the
    // final zero comes from the zero-initialised struct.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.path("zero.jpg").c_str()), 0);
    // Making a device node needs privileges. Without them a link to /dev/null takes its place, and
    // an open through that link reaches a device just the same.
    if (mknod(dir.path("null.jpg").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        ASSERT_EQ(symlink("/dev/null", dir.path("null.jpg").c_str()), 0);
    }
    dir.makeDir("folder.jpg");

    for (const char* name : {"fifo.jpg", "socket.jpg", "zero.jpg", "null.jpg", "folder.jpg"}) {
        for (const bool move : {false, true}) {
            SCOPED_TRACE(std::string(name) + (move ? " moved" : " copied"));
            const std::string source = dir.path(name);
            const std::string target = other->path("p0000.jpg");
            // Each attempt gets its own process, so a crash shows up as a status other than 1
            // instead of ending the test run. Status 1 means that the operation returned false in
            // the ordinary way.
            const int status = runInChild([&] {
                return (move ? MoveFile(source, target) : CopyFileNoReplace(source, target)) ? 0
                                                                                             : 1;
            });
            EXPECT_EQ(status, 1);
            EXPECT_FALSE(exists(target));
            EXPECT_TRUE(exists(source));
        }
        SCOPED_TRACE(name);
        const int status = runInChild([&] {
            const int fd = OpenRegularFileForReading(dir.path(name));
            return fd < 0 ? 1 : 0;
        });
        EXPECT_EQ(status, 1);
    }
    close(sock);
}

// ---------------------------------------------------------------------------
// A move across file systems keeps what mv keeps.

TEST(FileOps, MoveAcrossFileSystemsKeepsOwnerGroupAttributesAndAcl)
{
    MOUNT_OR_SKIP(other, Kind::Tmpfs);
    if (geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    TempFolder disk;
    const std::string source = disk.write("photo.jpg", "photo");
    ASSERT_EQ(chown(source.c_str(), 1234, 5678), 0);
    ASSERT_EQ(chmod(source.c_str(), 0640), 0);
    ASSERT_EQ(setxattr(source.c_str(), "user.tarnvell.note", "kept", 4, 0), 0);
    // An ACL entry for user 1234: read and write (the POSIX ACL xattr format).
    const unsigned char acl[] = {2,    0, 0, 0, // version
                                 1,    0, 6, 0, 0xff, 0xff, 0xff, 0xff, // user::rw-
                                 2,    0, 6, 0, 0xd2, 0x04, 0,    0, // user:1234:rw-
                                 4,    0, 4, 0, 0xff, 0xff, 0xff, 0xff, // group::r--
                                 0x10, 0, 6, 0, 0xff, 0xff, 0xff, 0xff, // mask::rw-
                                 0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}; // other::---
    // A file system without ACL support refuses this call. The test then leaves out the ACL
    // comparison and still checks owner, group, mode and the user attribute.
    const bool aclSet =
        setxattr(source.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;
    // The ACL is read back from the source, so the target is compared with what the file system
    // reports rather than with the bytes handed to it.
    char sourceAcl[256];
    const ssize_t sourceAclSize =
        aclSet ? getxattr(source.c_str(), "system.posix_acl_access", sourceAcl, sizeof sourceAcl)
               : -1;
    // Read only now, because setting an ACL changes the mode: its mask shows up as the group bits,
    // so 0640 becomes 0660 with the rw- mask above. Comparing the target with the earlier 0640
    // would fail whenever the ACL was accepted.
    const mode_t sourceMode = statOf(source).st_mode;

    const std::string target = other->path("p0000.jpg");
    ASSERT_TRUE(MoveFile(source, target));

    const struct stat info = statOf(target);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    EXPECT_EQ(info.st_mode, sourceMode);
    // Zero-filled and longer than the four bytes read into it, so the value ends in a zero and can
    // be compared as a C string.
    char value[16] = {};
    EXPECT_EQ(getxattr(target.c_str(), "user.tarnvell.note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    if (aclSet) {
        char targetAcl[256];
        const ssize_t size =
            getxattr(target.c_str(), "system.posix_acl_access", targetAcl, sizeof targetAcl);
        ASSERT_EQ(size, sourceAclSize);
        EXPECT_EQ(std::string(targetAcl, size), std::string(sourceAcl, sourceAclSize));
    }
}

// ---------------------------------------------------------------------------
// Sparse files stay sparse.

TEST(FileOps, CopyKeepsHolesAsHoles)
{
    TempFolder disk;
    const std::string source = disk.path("sparse.img");
    const off_t size = 256LL << 20;
    const int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Six bytes at 134217728 and three at 268435453 are the only data in a file of 256 MiB. The
    // last write also sets the length, so no ftruncate is needed.
    ASSERT_EQ(pwrite(fd, "middle", 6, size / 2), 6);
    ASSERT_EQ(pwrite(fd, "end", 3, size - 3), 3);
    ASSERT_EQ(close(fd), 0);
    const struct stat before = statOf(source);
    // st_blocks counts units of 512 bytes whatever block size the file system uses. If the source
    // itself took up its full length, comparing block counts further down would prove nothing
    // about holes.
    ASSERT_LT(before.st_blocks * 512, 1 << 20) << "the disk did not keep the holes";

    const std::string target = disk.path("copy.img");
    ASSERT_TRUE(CopyFileNoReplace(source, target));
    const struct stat after = statOf(target);
    EXPECT_EQ(after.st_size, size);
    EXPECT_LE(after.st_blocks, before.st_blocks);
    const int copy = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    char bytes[8] = {};
    EXPECT_EQ(pread(copy, bytes, 6, size / 2), 6);
    EXPECT_STREQ(bytes, "middle");
    // Overwrites only the first three bytes and leaves "dle" from the read before, so the result
    // is compared by length and not as a C string.
    EXPECT_EQ(pread(copy, bytes, 3, size - 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "end");
    // The offset of 1 MiB lies in the first hole, which must read back as zeros.
    EXPECT_EQ(pread(copy, bytes, 6, 1 << 20), 6);
    EXPECT_EQ(std::string(bytes, 6), std::string(6, '\0'));
    close(copy);
}

// ---------------------------------------------------------------------------
// Full and read-only volumes: a failure, and nothing left behind.

TEST(FileOps, AFullVolumeFailsTheCopyAndKeepsNothing)
{
    MOUNT_OR_SKIP(full, Kind::Tmpfs);
    TempFolder disk;
    // The 3 MiB must be more than the small tmpfs has room for; on a larger mount both calls would
    // succeed and the test would fail.
    const std::string source = disk.write("big.jpg", std::string(3 << 20, 'b'));
    EXPECT_FALSE(CopyFileNoReplace(source, full->path("p0000.jpg")));
    EXPECT_FALSE(MoveFile(source, full->path("p0001.jpg")));
    // An empty listing rules out a leftover temporary as well as a partial file under either
    // target name.
    EXPECT_TRUE(namesIn(full->folder()).empty());
    EXPECT_EQ(readFile(source).size(), size_t{3 << 20});
}

TEST(FileOps, AReadOnlyVolumeRefusesEveryChange)
{
    // The photo has to be put there through this callback, since the finished mount refuses writes
    // from the test too.
    MOUNT_OR_SKIP(ro, Kind::ReadOnly, [](const std::string& folder) {
        writeAll(folder + "a.jpg", "aaa", O_CREAT | O_EXCL);
    });
    TempFolder disk;
    const std::string source = disk.write("s.jpg", "sss");
    EXPECT_FALSE(RenameFile(ro->path("a.jpg"), ro->path("p0000.jpg")));
    EXPECT_FALSE(CopyFileNoReplace(source, ro->path("p0000.jpg")));
    EXPECT_FALSE(MoveFile(source, ro->path("p0000.jpg")));
    EXPECT_FALSE(DeleteFile(ro->path("a.jpg")));
    // Moving off a read-only volume cannot remove the source: no copy stays.
    EXPECT_FALSE(MoveFile(ro->path("a.jpg"), disk.path("p0000.jpg")));
    EXPECT_FALSE(exists(disk.path("p0000.jpg")));
    // Nor is anything copied first: the move fails at once, saying why.
    int copiesWritten = 0;
    // Installed after the earlier calls, so the counter sees the batched move alone. A count of
    // zero shows that the refusal came before any data was copied, not that a copy was made and
    // taken back.
    HookGuard hook([&](FileStep step) {
        if (step == FileStep::CopyChunkWritten)
            ++copiesWritten;
    });
    MoveBatch batch;
    // Cleared first, so that the EROFS checked below comes from this move and not from one of the
    // refused calls before it.
    errno = 0;
    EXPECT_EQ(batch.move(ro->path("a.jpg"), disk.path("p0000.jpg")), MoveBatch::Outcome::Failed);
    EXPECT_EQ(errno, EROFS);
    EXPECT_EQ(copiesWritten, 0);
    EXPECT_FALSE(exists(disk.path("p0000.jpg")));
    EXPECT_EQ(namesIn(ro->folder()), std::set<std::string>{"a.jpg"});
    EXPECT_EQ(readFile(source), "sss");
    EXPECT_EQ(namesIn(disk.folder()), std::set<std::string>{"s.jpg"});
}

// ---------------------------------------------------------------------------
// Stamping opens only the regular file itself, never what a link points at.

TEST(FileOps, StampingHandleNeverFollowsALinkOrOpensADevice)
{
    TempFolder dir;
    TempFolder outside;
    // The victim lies in a second folder, out of reach unless the link is followed. Its old time
    // would show any stamp that got through.
    const std::string victim = outside.write("victim.jpg", "v");
    setMtime(victim, 1000000000);
    ASSERT_EQ(symlink(victim.c_str(), dir.path("link.jpg").c_str()), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.path("zero.jpg").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.path("fifo.jpg").c_str(), 0644), 0);
    for (const char* name : {"link.jpg", "zero.jpg", "fifo.jpg"}) {
        SCOPED_TRACE(name);
        const int handle = FileOpen(dir.path(name), 2);
        EXPECT_LT(handle, 0);
        FileClose(handle);
    }
    EXPECT_EQ(statOf(victim).st_mtim.tv_sec, 1000000000);
    // The counter-check: a plain file opens with the same mode argument in the same folder, so the
    // refusals above are due to the kind of entry and not to the way it was opened.
    const int handle = FileOpen(dir.write("plain.jpg", "p"), 2);
    EXPECT_GE(handle, 0);
    FileClose(handle);
}

} // namespace
