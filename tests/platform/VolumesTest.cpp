/*
 * Checks how folder paths are taken apart and how volumes list and enter folders. Two tables feed
 * plain path strings to the functions that find the volume root, normal form, parent and chain of
 * a folder, and the later tests use real temporary folders. SystemVolumes changes the current
 * folder of the whole process, so the test that enters a folder puts the earlier one back.
 * ScriptedVolumes is held to the same failures: a folder that cannot be read throws FolderError
 * and leaves the current folder alone.
 */
#include "doubles/ScriptedVolumes.h"
#include "platform/Volumes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tarnvell::platform {
namespace {

using test::TempFolder;

struct ChainCase {
    std::vector<std::string> roots;
    std::string folder;
    // The deepest of the roots that holds the folder, matched by whole path names.
    std::string root;
    // Begins at that root, not at "/": with roots "/" and "/home", the folder "/home/ann/photos"
    // gives "/home", "/home/ann", "/home/ann/photos".
    std::vector<std::string> chain;
};

class FolderChainTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(FolderChainTest, RunsFromTheVolumeRootDownToTheFolder)
{
    const ChainCase& c = GetParam();
    const std::string root = volumeRootOf(c.roots, c.folder);
    EXPECT_EQ(root, c.root);
    EXPECT_EQ(folderChain(root, c.folder), c.chain);
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, FolderChainTest,
    ::testing::Values(
        ChainCase{{"/"}, "/", "/", {"/"}},
        ChainCase{{"/"}, "/home/ann", "/", {"/", "/home", "/home/ann"}},
        ChainCase{{"/", "/home"}, "/home/ann/photos", "/home",
                  {"/home", "/home/ann", "/home/ann/photos"}},
        ChainCase{{"/", "/home"}, "/home", "/home", {"/home"}},
        // A name that merely begins like a volume root lies on the outer volume.
        ChainCase{{"/", "/home"}, "/homework/a", "/", {"/", "/homework", "/homework/a"}},
        ChainCase{{"/", "/media", "/media/usb"}, "/media/usb/dcim", "/media/usb",
                  {"/media/usb", "/media/usb/dcim"}}));

struct PathCase {
    std::string input;
    std::string normal;
    std::string parent;
};

class FolderPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(FolderPathTest, NormalFormAndParent)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(normalFolder(c.input), c.normal);
    // Takes the expected normal form rather than the result above, so an error in one function
    // does not show up as an error in the other.
    EXPECT_EQ(parentFolder(c.normal), c.parent);
}

// The root is its own parent, and ".." cannot climb above it. A backslash is an ordinary character
// in a name here, so "/a\b/c d" has only two levels and its parent is "/a\b".
INSTANTIATE_TEST_SUITE_P(Volumes, FolderPathTest,
                         ::testing::Values(PathCase{"/", "/", "/"},
                                           PathCase{"//", "/", "/"},
                                           PathCase{"/a/", "/a", "/"},
                                           PathCase{"/a//b/./c/", "/a/b/c", "/a/b"},
                                           PathCase{"/a/b/../c", "/a/c", "/a"},
                                           PathCase{"/..", "/", "/"},
                                           PathCase{"/a\\b/c d", "/a\\b/c d", "/a\\b"}));

TEST(Volumes, ChildFolderAddsOneSeparator)
{
    // The root already ends in a separator, so plain joining would give "//home".
    EXPECT_EQ(childFolder("/", "home"), "/home");
    EXPECT_EQ(childFolder("/home", "ann"), "/home/ann");
}

TEST(SystemVolumes, SubfoldersAreTheVisibleFoldersInCaseBlindOrder)
{
    const TempFolder temp;
    for (const char* name : {"b", "A", "c", "Ｚ写真", ".hidden"})
        temp.makeDir(name);
    temp.write("a-file", "x");
    // This name is not valid UTF-8 and must still come back byte for byte.
    temp.makeDir("bytes-\xff\xfe");
    // A link counts by what it points to: the one to a folder is listed under its own name, the
    // dangling one is left out.
    ASSERT_EQ(symlink(temp.path("c").c_str(), temp.path("link-to-c").c_str()), 0);
    ASSERT_EQ(symlink(temp.path("missing").c_str(), temp.path("dangling").c_str()), 0);

    const std::vector<std::string> names = SystemVolumes().subfolders(temp.path(""));
    const std::vector<std::string> expected{"A", "b", "bytes-\xff\xfe", "c", "link-to-c", "Ｚ写真"};
    EXPECT_EQ(names, expected);
}

TEST(SystemVolumes, AMissingFolderCannotBeListedOrEntered)
{
    const TempFolder temp;
    SystemVolumes volumes;
    const std::string before = volumes.currentFolder();
    EXPECT_THROW(volumes.subfolders(temp.path("missing")), FolderError);
    EXPECT_THROW(volumes.setCurrentFolder(temp.path("missing")), FolderError);
    EXPECT_EQ(volumes.currentFolder(), before);
}

TEST(SystemVolumes, EnteringAFolderMakesItTheProcessCurrentFolder)
{
    const TempFolder temp;
    // The normal form carries no trailing slash, which lets it be compared directly with what
    // getcwd returns.
    const std::string folder = normalFolder(temp.makeDir("inner"));
    SystemVolumes volumes;
    const std::string before = volumes.currentFolder();
    volumes.setCurrentFolder(folder);
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(std::string(buffer), folder);
    EXPECT_EQ(volumes.currentFolder(), folder);
    // The current folder outlives this test, so later tests would otherwise start inside the
    // temporary folder.
    volumes.setCurrentFolder(before);
}

TEST(SystemVolumes, VolumeRootsAreFoldersWithTheRootFirst)
{
    const std::vector<std::string> roots = SystemVolumes().volumeRoots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front(), "/");
    EXPECT_TRUE(std::is_sorted(roots.begin(), roots.end()));
    for (const std::string& root : roots) {
        EXPECT_TRUE(SystemVolumes().folderExists(root)) << root;
        // Roots come in normal form, so they can be compared with normalised folders as plain
        // strings.
        EXPECT_EQ(normalFolder(root), root);
    }
}

TEST(ScriptedVolumes, AnUnreadableFolderFailsLikeTheSystemWould)
{
    const TempFolder temp;
    const std::string locked = normalFolder(temp.makeDir("locked"));
    temp.makeDir("locked/inner");
    ScriptedVolumes volumes({"/"}, temp.path(""));
    // The trailing slash is deliberate: the calls below name the folder without it, and both
    // spellings must mean the same folder.
    volumes.makeUnreadable(locked + "/");

    EXPECT_THROW(volumes.subfolders(locked), FolderError);
    EXPECT_THROW(volumes.setCurrentFolder(locked), FolderError);
    // The failed call leaves the current folder at the one given to the constructor.
    EXPECT_EQ(volumes.currentFolder(), normalFolder(temp.path("")));

    volumes.makeReadable(locked);
    EXPECT_EQ(volumes.subfolders(locked), std::vector<std::string>{"inner"});
    volumes.setCurrentFolder(locked);
    EXPECT_EQ(volumes.currentFolder(), locked);
}

} // namespace
} // namespace tarnvell::platform
