/*
 * Checks which mounts are offered to the user as volumes. The table gives isUserVolume fixed pairs
 * of mount point and file system type, so its result does not hang on the machine; the last test
 * reads the running system's own volumes and needs a usable HOME.
 */
#include "platform/Volumes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

using tarnvell::platform::isUserVolume;

struct MountCase {
    const char* root;
    const char* fsType;
    bool shown;
};

class UserVolumes : public ::testing::TestWithParam<MountCase> {};

TEST_P(UserVolumes, ListsWhatAUserKnowsAndHidesTheSystemsMounts)
{
    const MountCase& c = GetParam();
    EXPECT_EQ(isUserVolume(c.root, c.fsType), c.shown) << c.root << " " << c.fsType;
}

// Either half of a pair can hide a mount. A tmpfs under /media is hidden by its type, while
// /boot/efi is hidden by its place, as vfat under /media is shown. Below a home folder, ext4 under
// a dot folder is hidden although /home itself is shown.
INSTANTIATE_TEST_SUITE_P(
    Mounts, UserVolumes,
    ::testing::Values(
        MountCase{"/", "ext4", true}, MountCase{"/home", "ext4", true},
        MountCase{"/media/anna/CARD", "exfat", true}, MountCase{"/media/anna/STICK", "vfat", true},
        MountCase{"/run/media/anna/DISK", "ntfs3", true}, MountCase{"/mnt/photos", "ext4", true},
        MountCase{"/mnt/nas", "cifs", true}, MountCase{"/data", "xfs", true},
        MountCase{"/boot", "ext2", false}, MountCase{"/boot/efi", "vfat", false},
        MountCase{"/efi", "vfat", false}, MountCase{"/snap/core22/1380", "squashfs", false},
        MountCase{"/var/snap/firefox/common/host-hunspell", "ext4", false},
        MountCase{"/var/lib/docker/overlay2/abc/merged", "overlay", false},
        MountCase{"/merged", "overlay", false}, MountCase{"/run", "tmpfs", false},
        MountCase{"/run/user/1000", "tmpfs", false}, MountCase{"/run/user/1000/gvfs", "fuse.gvfsd-fuse", false},
        MountCase{"/run/credentials/systemd-journald.service", "ramfs", false},
        MountCase{"/dev/shm", "tmpfs", false}, MountCase{"/tmp", "tmpfs", false},
        MountCase{"/proc", "proc", false}, MountCase{"/sys/fs/cgroup", "cgroup2", false},
        MountCase{"/proc/sys/fs/binfmt_misc", "binfmt_misc", false},
        MountCase{"/home/anna/.cache/doc", "fuse.portal", false},
        MountCase{"/home/anna/.local/share/x", "ext4", false},
        MountCase{"/media/anna/RAMDISK", "tmpfs", false}),
    [](const auto& row) {
        std::string name;
        // GoogleTest allows no slashes or dots in a parameter name, so they become underscores.
        // The index keeps names apart when two paths turn into the same text: /boot/efi, the tenth
        // row, becomes _boot_efi_9.
        for (const char* p = row.param.root; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name + "_" + std::to_string(row.index);
    });

TEST(SystemVolumesList, HasTheRootAndTheHomeFolderWithItsLabel)
{
    const char* home = std::getenv("HOME");
    // With HOME at / the home folder would be the same entry as the root, so the checks below
    // could not tell them apart.
    if (home == nullptr || std::string(home) == "/" || std::string(home).empty())
        GTEST_SKIP() << "no home folder";
    tarnvell::platform::SystemVolumes volumes;
    const auto roots = volumes.volumeRoots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front(), "/");
    // std::find compares exact strings, so HOME is normalised before it is looked up.
    const std::string homeFolder = tarnvell::platform::normalFolder(home);
    EXPECT_NE(std::find(roots.begin(), roots.end(), homeFolder), roots.end());
    EXPECT_EQ(volumes.volumeLabel(homeFolder), "ホーム");
    for (const std::string& root : roots) {
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the root begins with that prefix.
        EXPECT_NE(root.rfind("/proc", 0), 0u) << root;
        EXPECT_NE(root.rfind("/sys", 0), 0u) << root;
        EXPECT_NE(root.rfind("/run/user", 0), 0u) << root;
    }
}

} // namespace
