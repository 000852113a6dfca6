/*
 * Runs the rename, copy, move, delete and folder calls and the leaf name check against real files,
 * and judges them by what is on disk afterwards as well as by their results. Most tests build
 * their files in a TempFolder of their own, call an operation and read names, bytes or attributes
 * back. The common thread is that a refused or failed call leaves the source and whatever held the
 * target name as they were. One test also changes the process's file size limit and a signal
 * handler, and restores both before it checks anything.
 */
#include "platform/FileOps.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tarnvell::platform;
using tarnvell::test::exists;
using tarnvell::test::readFile;
using tarnvell::test::TempFolder;

TEST(FileOps, RenameNeverReplacesAnotherFile)
{
    TempFolder dir;
    const std::string a = dir.write("a", "aaa");
    const std::string b = dir.write("b", "bbb");
    EXPECT_FALSE(RenameFile(a, b));
    EXPECT_EQ(readFile(a), "aaa");
    EXPECT_EQ(readFile(b), "bbb");
    EXPECT_TRUE(RenameFile(a, dir.path("c")));
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(readFile(dir.path("c")), "aaa");
}

TEST(FileOps, RenameOntoItselfSucceedsButNotOntoASecondLink)
{
    TempFolder dir;
    const std::string a = dir.write("a", "aaa");
    EXPECT_TRUE(RenameFile(a, a));
    EXPECT_TRUE(MoveFile(a, a));
    EXPECT_EQ(readFile(a), "aaa");
    // A second link gives one file two names. POSIX rename does nothing for such a pair and still
    // reports success, which would leave the old name in place, so a failure is expected here.
    ASSERT_EQ(link(a.c_str(), dir.path("hard").c_str()), 0);
    EXPECT_FALSE(RenameFile(a, dir.path("hard")));
    EXPECT_TRUE(exists(a));
}

TEST(FileOps, CopyNeverReplacesAndCarriesModeAndTime)
{
    TempFolder dir;
    const std::string source = dir.write("s", std::string(300000, 'x'));
    const std::string existing = dir.write("t", "keep");
    ASSERT_EQ(chmod(source.c_str(), 0604), 0);
    // The first entry leaves the access time alone; the second sets a modification time decades
    // back, which a copy stamped with the current time could not match.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);

    EXPECT_FALSE(CopyFileNoReplace(source, existing));
    EXPECT_EQ(readFile(existing), "keep");

    const std::string copy = dir.path("copy");
    ASSERT_TRUE(CopyFileNoReplace(source, copy));
    EXPECT_EQ(readFile(copy), readFile(source));
    struct stat info {};
    ASSERT_EQ(stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(info.st_mtim.tv_sec, 700000000);
}

TEST(FileOps, CopyRefusesALinkPlantedAtTheTarget)
{
    TempFolder dir;
    const std::string source = dir.write("s", "new");
    const std::string victim = dir.write("victim", "keep");
    ASSERT_EQ(symlink(victim.c_str(), dir.path("t").c_str()), 0);
    EXPECT_FALSE(CopyFileNoReplace(source, dir.path("t")));
    EXPECT_EQ(readFile(victim), "keep");
}

TEST(FileOps, CopyThatFailsHalfWayLeavesNoPartialTarget)
{
    TempFolder dir;
    const std::string source = dir.write("big", std::string(1 << 20, 'x'));
    const std::string target = dir.path("t");
    // A file size limit makes the write fail after the first bytes.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, which the copy can handle.
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit drops, so it can be raised again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool copied = CopyFileNoReplace(source, target);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(copied);
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(readFile(source).size(), size_t{1 << 20});
}

TEST(FileOps, MoveAcrossFileSystems)
{
    TempFolder dir;
    QTemporaryDir shm(QStringLiteral("/dev/shm/tarnvell-XXXXXX"));
    struct stat a {};
    struct stat b {};
    // Equal device numbers would make the move a plain rename, and the path under test would not
    // run.
    if (!shm.isValid() || stat(dir.folder().c_str(), &a) != 0
        || stat(shm.path().toUtf8().constData(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    const std::string other = shm.path().toStdString() + "/";
    // The byte 0xff occurs in no valid UTF-8 text, so the name survives only if it is passed on as
    // raw bytes.
    const std::string source = dir.write("\xff" "s", "moved");
    const std::string taken = other + "taken";
    {
        TempFolder unused;
    }
    ASSERT_TRUE(CopyFileNoReplace(dir.write("x", "keep"), taken));

    EXPECT_FALSE(MoveFile(source, taken));
    EXPECT_EQ(readFile(taken), "keep");
    EXPECT_TRUE(exists(source));

    ASSERT_TRUE(MoveFile(source, other + "\xfe" "t"));
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(readFile(other + "\xfe" "t"), "moved");
}

TEST(FileOps, DeleteAndFolders)
{
    TempFolder dir;
    const std::string file = dir.write("\x80\x81", "x");
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(DeleteFile(file));

    const std::string folder = dir.folder() + "new/";
    EXPECT_FALSE(DirectoryExists(folder));
    EXPECT_TRUE(CreateDir(folder));
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_FALSE(CreateDir(folder));
    EXPECT_FALSE(DeleteFile(folder));
    // The parent "missing" does not exist, and only one level is ever created.
    EXPECT_FALSE(CreateDir(dir.folder() + "missing/new/"));
}

TEST(FileOps, UnsafeLeafNames)
{
    for (const char* name : {"", ".", "..", "a/b", "/", "../x"})
        EXPECT_TRUE(isUnsafeLeafName(name)) << name;
    for (const char* name : {"a", "..a", "a.", "\\", "写真.jpg"})
        EXPECT_FALSE(isUnsafeLeafName(name)) << name;
}

} // namespace
