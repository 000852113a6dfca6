// A file's status as the size and date orders read it: by the folder's handle
// and two threads, or read ahead and kept valid by watching the folder. Each
// way must give exactly what a look at the whole path gives.
#include "platform/DosDateTime.h"
#include "platform/Error.h"
#include "platform/FileIdentity.h"
#include "platform/FileOps.h"
#include "platform/FileSize.h"
#include "platform/FileStatus.h"
#include "platform/FileStatusesAhead.h"
#include "platform/FolderWatch.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarnvell::platform::FileStatus;
using tarnvell::platform::FileStatusesAhead;
using tarnvell::platform::FolderWatch;
using tarnvell::test::identityText;
using tarnvell::test::TempFolder;
using tarnvell::test::TestMount;
using Names = std::vector<std::string>;

// The size order's answer for a path: the size, or the error text.
std::string sizeAnswer(const std::function<int64_t()>& size)
{
    try {
        return std::to_string(size());
    } catch (const tarnvell::platform::InOutError& error) {
        return error.message();
    }
}

// Every kind of entry a list can hold, many times over (so both threads
// look), each answered as FileSize and FileAge answer for its whole path.
TEST(FileStatuses, ReadTogetherTheyAreWhatALookAtEachPathGives)
{
    TempFolder files;
    TempFolder elsewhere;
    files.write("plain", "12345");
    files.write("hard", "123456789");
    ASSERT_EQ(link(files.path("hard").c_str(), elsewhere.path("hard-too").c_str()), 0);
    files.makeDir("sub");
    elsewhere.write("target", std::string(77, 'x'));
    ASSERT_EQ(symlink(elsewhere.path("target").c_str(), files.path("link").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.path("gone").c_str(), files.path("dangling").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.folder().c_str(), files.path("folder-link").c_str()), 0);
    const Names kinds{"plain", "hard", "sub", "link", "dangling", "folder-link", "missing",
                      "plain/below"};
    Names names;
    for (int round = 0; round < 80; ++round)
        names.insert(names.end(), kinds.begin(), kinds.end());

    const std::vector<FileStatus> statuses =
        tarnvell::platform::readFileStatuses(files.folder(), names, names.size());
    ASSERT_EQ(statuses.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string path = files.path(names[i]);
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(sizeAnswer([&] { return tarnvell::platform::FileSizeOf(statuses[i]); }),
                  sizeAnswer([&] { return tarnvell::platform::FileSize(path); }));
        EXPECT_EQ(tarnvell::platform::FileAgeOf(statuses[i]), tarnvell::platform::FileAge(path));
        struct stat info {};
        const int result = stat(path.c_str(), &info);
        EXPECT_EQ(statuses[i].error, result == 0 ? 0 : errno);
        if (result == 0) {
            EXPECT_EQ(statuses[i].size, info.st_size);
            EXPECT_EQ(statuses[i].modifiedSeconds, info.st_mtim.tv_sec);
        }
    }
    EXPECT_EQ(sizeAnswer([&] { return tarnvell::platform::FileSizeOf(statuses[2]); }),
              "ファイルへのアクセスが拒否されました");
    EXPECT_EQ(sizeAnswer([&] { return tarnvell::platform::FileSizeOf(statuses[6]); }),
              "ファイルが見つかりません");
    // Only a plain file with one name is kept valid by watching its folder.
    EXPECT_TRUE(statuses[0].changesShowInFolder);
    EXPECT_FALSE(statuses[1].changesShowInFolder);
    EXPECT_FALSE(statuses[3].changesShowInFolder);
    EXPECT_TRUE(statuses[6].changesShowInFolder);
}

// The identity a status keeps for a name is the one identifying that name in
// its folder gives (a regular file, a folder, a special file, a time before
// 1970 with nanoseconds, a name that is not there); a symbolic link and a name
// reached only by its whole path keep none.
TEST(FileStatuses, TheIdentityKeptIsWhatIdentifyingTheNameGives)
{
    TempFolder files;
    TempFolder elsewhere;
    files.write("plain", "12345");
    files.write("old", "1234567");
    const struct timespec before1970[2] = {{0, UTIME_OMIT}, {-86400 * 400 - 1, 987'654'321}};
    ASSERT_EQ(utimensat(AT_FDCWD, files.path("old").c_str(), before1970, 0), 0);
    files.write("hard", "123456789");
    ASSERT_EQ(link(files.path("hard").c_str(), elsewhere.path("hard-too").c_str()), 0);
    files.makeDir("sub");
    ASSERT_EQ(mkfifo(files.path("fifo").c_str(), 0600), 0);
    elsewhere.write("target", std::string(77, 'x'));
    ASSERT_EQ(symlink(elsewhere.path("target").c_str(), files.path("link").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.path("gone").c_str(), files.path("dangling").c_str()), 0);
    const Names kinds{"plain", "old", "hard", "sub", "fifo", "link", "dangling", "missing",
                      "plain/below"};
    Names names;
    for (int round = 0; round < 40; ++round)
        names.insert(names.end(), kinds.begin(), kinds.end());

    const std::vector<FileStatus> statuses =
        tarnvell::platform::readFileStatuses(files.folder(), names, names.size());
    const tarnvell::platform::OpenFolder folder(files.folder());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const bool link = names[i] == "link" || names[i] == "dangling";
        EXPECT_EQ(statuses[i].identityKept, !link);
        if (!link) {
            EXPECT_EQ(identityText(statuses[i].identity()),
                      identityText(tarnvell::platform::identifyFileAt(folder.fd(), names[i])));
        }
    }
    EXPECT_TRUE(statuses[0].identity().exists);
    EXPECT_FALSE(statuses[3].identity().exists);

    std::string longFolder = files.folder();
    while (longFolder.size() < 3990)
        longFolder += "./";
    const std::string longName(200, 'n');
    files.write(longName, "x");
    const std::vector<FileStatus> tooLong =
        tarnvell::platform::readFileStatuses(longFolder, Names{longName}, 1);
    EXPECT_FALSE(tooLong[0].identityKept);
    EXPECT_TRUE(tarnvell::platform::identifyFileAt(folder.fd(), longName).exists);
}

// A folder text and a name that together are too long for a path fail as the
// whole path does, although the folder alone can be opened; a folder that is
// not there fails every entry as its paths do.
TEST(FileStatuses, PathsTooLongAndFoldersThatAreNotThereFailAsTheirPaths)
{
    TempFolder files;
    std::string longFolder = files.folder();
    while (longFolder.size() < 3990)
        longFolder += "./";
    const std::string longName(200, 'n');
    files.write(longName, "x");
    const Names names{longName};
    const std::vector<FileStatus> tooLong =
        tarnvell::platform::readFileStatuses(longFolder, names, 1);
    EXPECT_EQ(tooLong[0].error, ENAMETOOLONG);
    EXPECT_EQ(tarnvell::platform::fileStatus(files.folder(), longName).error, 0);

    const std::vector<FileStatus> noFolder =
        tarnvell::platform::readFileStatuses(files.path("none") + "/", names, 1);
    EXPECT_EQ(noFolder[0].error, ENOENT);
    files.write("file", "x");
    const std::vector<FileStatus> fileAsFolder =
        tarnvell::platform::readFileStatuses(files.path("file") + "/", names, 1);
    EXPECT_EQ(fileAsFolder[0].error, ENOTDIR);
}

TEST(FolderWatch, NamesTheEntriesChangedAndNothingElse)
{
    TempFolder files;
    files.write("kept", "x");
    files.write("written", "x");
    files.write("removed", "x");
    files.write("renamed", "x");
    FolderWatch watch(files.folder());
    if (!watch.watching())
        GTEST_SKIP() << "the temporary folder cannot be watched here";
    Names changed;
    ASSERT_TRUE(watch.takeChanges(changed));
    EXPECT_TRUE(changed.empty());

    files.write("written", "longer");
    unlink(files.path("removed").c_str());
    rename(files.path("renamed").c_str(), files.path("new").c_str());
    ASSERT_TRUE(watch.takeChanges(changed));
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    EXPECT_EQ(changed, (Names{"new", "removed", "renamed", "written"}));
    changed.clear();
    ASSERT_TRUE(watch.takeChanges(changed));
    EXPECT_TRUE(changed.empty());
}

// The folder's names read ahead with the statuses, for a list made from the
// selection (reordered, one entry left out): the names outside the list, and
// which of its names the folder has. They stand until anything in the folder
// changes; taking that change leaves it to the statuses as well.
TEST(FileStatusesAhead, FolderNamesStandUntilTheFolderChanges)
{
    TempFolder files;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "x.txt"})
        files.write(name, "x");
    const Names selection{"a.jpg", "b.jpg", "c.jpg", "gone.jpg"};
    FileStatusesAhead ahead;
    ahead.start(files.folder(), selection);
    if (!ahead.readingAhead())
        GTEST_SKIP() << "the temporary folder cannot be watched here";
    ahead.waitUntilRead();
    const Names list{"b.jpg", "gone.jpg", "a.jpg"};
    Names outside;
    std::vector<char> had;

    ASSERT_TRUE(ahead.folderNamesNow(files.folder(), list, list.size(), outside, had));
    std::sort(outside.begin(), outside.end());
    EXPECT_EQ(outside, (Names{"c.jpg", "x.txt"}));
    EXPECT_EQ(had, (std::vector<char>{1, 0, 1}));
    EXPECT_FALSE(ahead.folderNamesNow(files.folder() + "other/", list, list.size(), outside, had));
    const Names notSelected{"a.jpg", "new.jpg"};
    EXPECT_FALSE(ahead.folderNamesNow(files.folder(), notSelected, 2, outside, had));
    FileStatusesAhead repeated;
    const Names twice{"b.jpg", "a.jpg", "b.jpg"};
    repeated.start(files.folder(), twice);
    repeated.waitUntilRead();
    EXPECT_FALSE(repeated.folderNamesNow(files.folder(), twice, 3, outside, had))
        << "a repeated name is had at one place only";

    files.write("a.jpg", "longer");
    EXPECT_FALSE(ahead.folderNamesNow(files.folder(), list, list.size(), outside, had));
    const std::vector<FileStatus> statuses = ahead.statusesNow(files.folder(), list, list.size());
    EXPECT_EQ(statuses[2].size, 6) << "the change was taken for the names alone";
    EXPECT_FALSE(ahead.folderNamesNow(files.folder(), list, list.size(), outside, had))
        << "names read before a change never stand again";
}

// Changes after which no entry can be trusted: the watch ends.
TEST(FolderWatch, GivesUpWhenTheFolderItselfChanges)
{
    struct Case {
        const char* what;
        std::function<void(const TempFolder& parent, const std::string& folder)> change;
    };
    const Case cases[] = {
        {"its permissions changed",
         [](const TempFolder&, const std::string& folder) { chmod(folder.c_str(), 0700); }},
        {"moved away",
         [](const TempFolder& parent, const std::string& folder) {
             rename(folder.c_str(), parent.path("moved").c_str());
         }},
        {"another folder put at its path",
         [](const TempFolder& parent, const std::string& folder) {
             rename(folder.c_str(), parent.path("old").c_str());
             mkdir(folder.c_str(), 0755);
         }},
        {"removed",
         [](const TempFolder&, const std::string& folder) {
             unlink((folder + "/a").c_str());
             rmdir(folder.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder parent;
        const std::string folder = parent.makeDir("photos");
        parent.write("photos/a", "x");
        FolderWatch watch(folder + "/");
        if (!watch.watching())
            GTEST_SKIP() << "the temporary folder cannot be watched here";
        c.change(parent, folder);
        Names changed;
        EXPECT_FALSE(watch.takeChanges(changed));
        EXPECT_FALSE(watch.watching());
    }
}

TEST(FolderWatch, GivesUpWhenSomethingIsMountedOnAnEntry)
{
    TempFolder files;
    TempFolder elsewhere;
    files.write("a", "x");
    elsewhere.write("other", "other bytes");
    FolderWatch watch(files.folder());
    if (!watch.watching())
        GTEST_SKIP() << "the temporary folder cannot be watched here";
    if (mount(elsewhere.path("other").c_str(), files.path("a").c_str(), nullptr, MS_BIND, nullptr)
        != 0)
        GTEST_SKIP() << "cannot mount here (not root?)";
    Names changed;
    EXPECT_FALSE(watch.takeChanges(changed));
    umount2(files.path("a").c_str(), MNT_DETACH);
}

TEST(FolderWatch, DoesNotWatchWhereChangesCanComeFromElsewhere)
{
    std::string why;
    const auto fat = TestMount::make(TestMount::Kind::Fat, &why);
    if (!fat)
        GTEST_SKIP() << why;
    FolderWatch watch(fat->folder());
    EXPECT_FALSE(watch.watching());
}

} // namespace
