// The one identity rule: what a volume keeps over a rename is measured on the
// volume itself, and the rule counts only what it keeps; a length alone never
// makes two files one.
#include "platform/FileIdentity.h"
#include "support/TestEnvironment.h"
#include "support/TestMounts.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tarnvell::platform::decidesAlone;
using tarnvell::platform::FileIdentity;
using tarnvell::platform::identifyFile;
using tarnvell::platform::IdentityMatch;
using tarnvell::platform::isCopyOf;
using tarnvell::platform::matchIdentity;
using tarnvell::platform::SinceTaken;
using tarnvell::platform::stillTheSame;
using tarnvell::platform::VolumeTraits;
using tarnvell::platform::volumeTraits;
using tarnvell::test::TempFolder;
using tarnvell::test::TestMount;
using Kind = TestMount::Kind;

constexpr int64_t kSecond = 1000000000;

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* item = readdir(dir))
            if (std::string(item->d_name) != "." && std::string(item->d_name) != "..")
                names.emplace_back(item->d_name);
        closedir(dir);
    }
    return names;
}

struct Measured {
    Kind kind;
    bool keepsInode;
    bool keepsTime;
    bool refuses;
    int64_t step;
};

// What each volume the program meets shows of itself. fusefat gives a renamed
// file the time of its renaming and cannot refuse an existing target; sshfs
// (a rename there is a link and an unlink: a new node) keeps the time to the
// second.
TEST(VolumeTraits, AreMeasuredOnTheVolumeAndLeaveNothingBehind)
{
    const Measured cases[] = {
        {Kind::RoomyTmpfs, true, true, true, 1},
        {Kind::Fat, true, false, false, 2 * kSecond},
        {Kind::Sshfs, false, true, true, kSecond},
    };
    for (const Measured& c : cases) {
        SCOPED_TRACE(tarnvell::test::kindName(c.kind));
        std::string whyNot;
        const auto volume = TestMount::make(c.kind, &whyNot);
        if (!volume) {
            std::printf("skipped: %s\n", whyNot.c_str());
            continue;
        }
        const VolumeTraits traits = volumeTraits(volume->folder());
        EXPECT_TRUE(traits.measured);
        EXPECT_EQ(traits.renameKeepsInode, c.keepsInode);
        EXPECT_EQ(traits.renameKeepsTime, c.keepsTime);
        EXPECT_EQ(traits.refusesExistingTarget, c.refuses);
        EXPECT_EQ(traits.timeStepNs, c.step);
        EXPECT_TRUE(namesIn(volume->folder()).empty());
    }
}

TEST(VolumeTraits, AScratchFileAKilledProbeLeftIsRemoved)
{
    std::string whyNot;
    const auto volume = TestMount::make(Kind::RoomyTmpfs, &whyNot, [](const std::string& folder) {
        // What a probe killed before its end leaves, beside a user's file of
        // the same name form that is not the probe's (it holds more).
        const int fd = open((folder + "tarnvell-probe.tmp").c_str(), O_WRONLY | O_CREAT, 0600);
        close(fd);
    });
    if (!volume)
        GTEST_SKIP() << whyNot;
    const std::string kept = volume->folder() + "tarnvell-probe-2.tmp";
    {
        const int fd = open(kept.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(write(fd, "not a probe", 11), 11);
        close(fd);
    }
    const VolumeTraits traits = volumeTraits(volume->folder());
    EXPECT_FALSE(traits.measured); // the second name was not free: measured another time
    EXPECT_EQ(namesIn(volume->folder()), std::vector<std::string>{"tarnvell-probe-2.tmp"});
    EXPECT_EQ(tarnvell::test::readFile(kept), "not a probe");
}

// A volume that keeps everything, and one that keeps nothing over a rename
// but the length (no inode number, no time, no birth time).
VolumeTraits keepsAll()
{
    VolumeTraits traits;
    traits.measured = true;
    traits.renameKeepsInode = true;
    traits.renameKeepsTime = true;
    traits.keepsBirthTime = true;
    traits.refusesExistingTarget = true;
    return traits;
}

VolumeTraits keepsOnlyLength()
{
    VolumeTraits traits;
    traits.measured = true;
    traits.timeStepNs = 2 * kSecond;
    return traits;
}

VolumeTraits keepsInodeNotTime()
{
    VolumeTraits traits = keepsOnlyLength();
    traits.renameKeepsInode = true;
    return traits;
}

FileIdentity anIdentity()
{
    FileIdentity identity;
    identity.exists = true;
    identity.device = 7;
    identity.inode = 42;
    identity.size = 1000;
    identity.mtimeNs = 1000000000 * kSecond + 5;
    identity.birthNs = 1100000000 * kSecond;
    return identity;
}

struct MatchCase {
    const char* what;
    void (*change)(FileIdentity&);
    VolumeTraits (*volume)();
    SinceTaken since;
    IdentityMatch expected;
};

TEST(IdentityRule, CountsOnlyWhatTheVolumeKeepsOverARename)
{
    const MatchCase cases[] = {
        {"unchanged", [](FileIdentity&) {}, keepsAll, SinceTaken::Untouched, IdentityMatch::Same},
        {"gone", [](FileIdentity& f) { f = FileIdentity{}; }, keepsAll, SinceTaken::Untouched,
         IdentityMatch::Gone},
        {"another device", [](FileIdentity& f) { f.device = 8; }, keepsAll, SinceTaken::Untouched,
         IdentityMatch::Other},
        {"another inode", [](FileIdentity& f) { f.inode = 43; }, keepsAll, SinceTaken::Untouched,
         IdentityMatch::Other},
        {"the inode number of a file born later",
         [](FileIdentity& f) { f.birthNs += kSecond; }, keepsAll, SinceTaken::Untouched,
         IdentityMatch::Other},
        {"written, same length", [](FileIdentity& f) { f.mtimeNs += 1; }, keepsAll,
         SinceTaken::Untouched, IdentityMatch::Changed},
        {"written, other length", [](FileIdentity& f) { f.size += 1; }, keepsAll,
         SinceTaken::Untouched, IdentityMatch::Changed},
        {"renamed where inodes go with names", [](FileIdentity& f) { f.inode = 43; },
         keepsOnlyLength, SinceTaken::Renamed, IdentityMatch::Same},
        {"renamed where renaming sets the time", [](FileIdentity& f) { f.mtimeNs += kSecond; },
         keepsInodeNotTime, SinceTaken::Renamed, IdentityMatch::Same},
        {"renamed where the inode stays, another inode", [](FileIdentity& f) { f.inode = 43; },
         keepsInodeNotTime, SinceTaken::Renamed, IdentityMatch::Other},
        {"the time of a file not renamed counts everywhere",
         [](FileIdentity& f) { f.mtimeNs += kSecond; }, keepsOnlyLength, SinceTaken::Untouched,
         IdentityMatch::Changed},
        {"renamed, length changed", [](FileIdentity& f) { f.size = 999; }, keepsOnlyLength,
         SinceTaken::Renamed, IdentityMatch::Changed},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        FileIdentity now = anIdentity();
        c.change(now);
        EXPECT_EQ(matchIdentity(anIdentity(), now, c.volume(), c.since), c.expected);
    }
}

// A file as a volume without birth times shows it.
FileIdentity bornUnknown(const std::string& path)
{
    FileIdentity identity = identifyFile(path);
    identity.birthNs = 0;
    return identity;
}

TEST(IdentityRule, ALengthAloneNeverIdentifiesAFileContentsDo)
{
    TempFolder folder;
    const std::string mine = folder.write("mine.jpg", "same length A");
    const std::string copy = folder.write("copy.jpg", "same length A");
    const std::string other = folder.write("other.jpg", "same length B");
    FileIdentity expected = bornUnknown(mine);
    const FileIdentity found = bornUnknown(other);
    expected.mtimeNs = found.mtimeNs;

    EXPECT_FALSE(decidesAlone(keepsOnlyLength(), SinceTaken::Renamed));
    EXPECT_TRUE(decidesAlone(keepsOnlyLength(), SinceTaken::Untouched));
    EXPECT_TRUE(decidesAlone(keepsAll(), SinceTaken::Renamed));
    // Only the length still counts: without something to compare with, no.
    EXPECT_FALSE(stillTheSame(expected, found, keepsOnlyLength(), SinceTaken::Renamed));
    EXPECT_FALSE(stillTheSame(expected, found, keepsOnlyLength(), SinceTaken::Renamed, other, mine));
    EXPECT_TRUE(stillTheSame(expected, bornUnknown(copy), keepsOnlyLength(), SinceTaken::Renamed,
                             copy, mine));
    // Where the inode still counts it decides, and the contents are looked at
    // where there is something to compare with.
    FileIdentity sameInode = found;
    sameInode.mtimeNs += kSecond;
    EXPECT_TRUE(stillTheSame(found, sameInode, keepsInodeNotTime(), SinceTaken::Renamed));
    EXPECT_FALSE(
        stillTheSame(found, sameInode, keepsInodeNotTime(), SinceTaken::Renamed, other, mine));
}

TEST(IdentityRule, ACopyIsItsSourcesLengthAndTimeAsItsVolumeKeepsThemOrItsBytes)
{
    TempFolder folder;
    const std::string source = folder.write("a.jpg", "picture");
    const std::string copy = folder.write("b.jpg", "picture");
    const std::string other = folder.write("c.jpg", "pictur!");
    FileIdentity sourceIdentity = identifyFile(source);
    sourceIdentity.mtimeNs = 1000000001 * kSecond + 987654321;
    FileIdentity copied = identifyFile(copy);
    copied.mtimeNs = 1000000000 * kSecond; // FAT's two-second step
    EXPECT_TRUE(isCopyOf(sourceIdentity, copied, keepsOnlyLength(), copy, {}));
    EXPECT_FALSE(isCopyOf(sourceIdentity, copied, keepsAll(), copy, {}));
    copied.mtimeNs += 2 * kSecond;
    EXPECT_FALSE(isCopyOf(sourceIdentity, copied, keepsOnlyLength(), copy, {}));
    // The source still there: the bytes decide.
    EXPECT_TRUE(isCopyOf(sourceIdentity, copied, keepsAll(), copy, source));
    EXPECT_FALSE(isCopyOf(sourceIdentity, identifyFile(other), keepsAll(), other, source));
}

} // namespace
