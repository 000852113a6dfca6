#include "platform/FileIdentity.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tarnvell::platform {

FileIdentity identityOf(const struct stat& info)
{
    FileIdentity identity;
    identity.exists = S_ISREG(info.st_mode);
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.mtimeNs =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return identity;
}

FileIdentity identityOf(const struct statx& info)
{
    FileIdentity identity;
    identity.exists = S_ISREG(info.stx_mode);
    identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    identity.inode = info.stx_ino;
    identity.size = static_cast<int64_t>(info.stx_size);
    identity.mtimeNs = static_cast<int64_t>(info.stx_mtime.tv_sec) * 1000000000
                       + info.stx_mtime.tv_nsec;
    if (info.stx_mask & STATX_BTIME)
        identity.birthNs = static_cast<int64_t>(info.stx_btime.tv_sec) * 1000000000
                           + info.stx_btime.tv_nsec;
    return identity;
}

FileIdentity identifyFileAt(int folderFd, const std::string& leaf)
{
    // Only the fields an identity needs: a file system that must fetch the
    // others is spared it. Asked of the volume itself, never of the kernel's
    // cached answer: after a rename on a FUSE volume the kernel marks only the
    // change time stale and would give the last-write time from before it,
    // which fusefat has just changed (a local file system keeps no cache
    // apart and answers at once).
    struct statx info {};
    if (statx(folderFd, leaf.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC,
              STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME, &info)
        != 0)
        return {};
    return identityOf(info);
}

FileIdentity identifyFile(const std::string& path)
{
    return identifyFileAt(AT_FDCWD, path);
}

bool sameContents(const std::string& a, const std::string& b)
{
    const int first = open(a.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int second = open(b.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    bool same = first >= 0 && second >= 0;
    struct stat one {};
    struct stat two {};
    same = same && fstat(first, &one) == 0 && fstat(second, &two) == 0 && S_ISREG(one.st_mode)
           && S_ISREG(two.st_mode) && one.st_size == two.st_size;
    std::vector<char> left(1 << 16);
    std::vector<char> right(1 << 16);
    while (same) {
        const ssize_t n = read(first, left.data(), left.size());
        if (n <= 0) {
            same = n == 0 && read(second, right.data(), 1) == 0;
            break;
        }
        ssize_t got = 0;
        while (got < n) {
            const ssize_t m = read(second, right.data() + got, static_cast<size_t>(n - got));
            if (m <= 0)
                break;
            got += m;
        }
        same = got == n && std::memcmp(left.data(), right.data(), static_cast<size_t>(n)) == 0;
    }
    if (first >= 0)
        close(first);
    if (second >= 0)
        close(second);
    return same;
}

namespace {

constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kFuseMagic = 0x65735546;
constexpr long kNtfsMagic = 0x5346544e;

constexpr int64_t kSecond = 1000000000;

#ifndef STATX_MNT_ID_UNIQUE
#define STATX_MNT_ID_UNIQUE 0x00004000U
#endif

int64_t nanoseconds(const struct statx_timestamp& time)
{
    return static_cast<int64_t>(time.tv_sec) * kSecond + time.tv_nsec;
}

// A mounted volume: its device and the mount's number (the kernel's unique
// one where it gives it, so a volume mounted where another was is never
// mistaken for it).
struct VolumeKey {
    uint64_t device = 0;
    uint64_t mount = 0;
    bool operator<(const VolumeKey& other) const
    {
        return device != other.device ? device < other.device : mount < other.mount;
    }
};

bool volumeKeyOf(const std::string& folder, VolumeKey& key)
{
    struct statx info {};
    if (statx(AT_FDCWD, folder.c_str(), AT_STATX_SYNC_AS_STAT,
              STATX_TYPE | STATX_MNT_ID | STATX_MNT_ID_UNIQUE, &info)
        != 0)
        return false;
    key.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    key.mount = (info.stx_mask & (STATX_MNT_ID | STATX_MNT_ID_UNIQUE)) != 0 ? info.stx_mnt_id : 0;
    return true;
}

// What the volume's type suggests, for a volume that cannot be measured (a
// folder that cannot be written to, where no file is renamed either).
VolumeTraits guessedTraits(const std::string& folder)
{
    VolumeTraits traits;
    struct statfs info {};
    const long type = statfs(folder.c_str(), &info) == 0 ? static_cast<long>(info.f_type) : 0;
    const bool fat = type == kMsdosMagic || type == kExfatMagic;
    traits.renameKeepsInode = type != 0 && !fat && type != kFuseMagic && type != kNtfsMagic;
    traits.renameKeepsTime = traits.renameKeepsInode;
    traits.refusesExistingTarget = traits.renameKeepsInode;
    traits.timeStepNs = fat ? 2 * kSecond : 1;
    return traits;
}

// Looks at a scratch file without the kernel's cached attributes (a FUSE
// volume's server is asked again).
bool look(int folder, const char* name, struct statx& info)
{
    return statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_FORCE_SYNC,
                 STATX_TYPE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME, &info)
        == 0
        && S_ISREG(info.stx_mode);
}

// The scratch file's two names: plain ASCII, recognisably this program's.
constexpr const char* kProbeName = "tarnvell-probe.tmp";
constexpr const char* kProbeRenamed = "tarnvell-probe-2.tmp";

// A scratch file of an earlier probe that ended half way (the process
// killed): only an empty or one-byte regular file under the probe's names.
void removeProbeLeftover(int folder, const char* name)
{
    struct stat info {};
    if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
        && info.st_size <= 1)
        unlinkat(folder, name, 0);
}

// The measurement itself; nothing when the scratch file cannot be made.
bool probeVolume(const std::string& folder, VolumeTraits& traits)
{
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    removeProbeLeftover(dir, kProbeName);
    removeProbeLeftover(dir, kProbeRenamed);
    const int fd = openat(dir, kProbeName,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        close(dir);
        return false;
    }
    // A time no file of a run has: an odd second with nanoseconds, so what
    // the volume keeps of it shows its step. Both times, since a volume may
    // ignore the last-write time set alone (fusefat).
    constexpr int64_t given = 1000000001 * kSecond + 123456789;
    const struct timespec times[2] = {{given / kSecond, given % kSecond},
                                      {given / kSecond, given % kSecond}};
    bool ok = write(fd, "t", 1) == 1 && futimens(fd, times) == 0;
    ok = close(fd) == 0 && ok;
    struct statx before {};
    ok = ok && look(dir, kProbeName, before);
    const char* now = kProbeName;
    if (ok) {
        const int64_t kept = nanoseconds(before.stx_mtime);
        traits.timeStepNs = 0;
        for (const int64_t step : {int64_t{1}, int64_t{1000}, kSecond, 2 * kSecond})
            if (kept == given / step * step) {
                traits.timeStepNs = step;
                break;
            }
        traits.keepsBirthTime = (before.stx_mask & STATX_BTIME) != 0 && before.stx_btime.tv_sec != 0;
        // The rename: refused by the volume itself where it can, otherwise
        // onto a second scratch file of its own.
        bool renamed = renameat2(dir, kProbeName, dir, kProbeRenamed, RENAME_NOREPLACE) == 0;
        traits.refusesExistingTarget = renamed;
        if (!renamed && linkat(dir, kProbeName, dir, kProbeRenamed, 0) == 0) {
            traits.refusesExistingTarget = true;
            renamed = unlinkat(dir, kProbeName, 0) == 0;
        } else if (!renamed) {
            const int reserved = openat(dir, kProbeRenamed,
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (reserved >= 0) {
                close(reserved);
                renamed = renameat(dir, kProbeName, dir, kProbeRenamed) == 0;
                if (!renamed)
                    unlinkat(dir, kProbeRenamed, 0);
            }
        }
        struct statx after {};
        if (renamed)
            now = kProbeRenamed;
        ok = renamed && look(dir, kProbeRenamed, after);
        if (ok) {
            traits.renameKeepsInode = after.stx_ino == before.stx_ino;
            traits.renameKeepsTime = nanoseconds(after.stx_mtime) == nanoseconds(before.stx_mtime);
        }
    }
    unlinkat(dir, now, 0);
    close(dir);
    traits.measured = ok;
    return ok;
}

std::mutex& traitsLock()
{
    static std::mutex lock;
    return lock;
}

std::map<VolumeKey, VolumeTraits>& knownVolumes()
{
    static std::map<VolumeKey, VolumeTraits> volumes;
    return volumes;
}

} // namespace

int64_t VolumeTraits::keptTime(int64_t ns) const
{
    if (timeStepNs <= 1)
        return ns;
    const int64_t cut = ns / timeStepNs * timeStepNs;
    return cut > ns ? cut - timeStepNs : cut; // down, also before 1970
}

VolumeTraits volumeTraits(const std::string& folder)
{
    const std::string where = folder.empty() ? std::string(".") : folder;
    VolumeKey key;
    if (!volumeKeyOf(where, key))
        return guessedTraits(where);
    {
        const std::lock_guard<std::mutex> hold(traitsLock());
        const auto known = knownVolumes().find(key);
        if (known != knownVolumes().end())
            return known->second;
    }
    VolumeTraits traits = guessedTraits(where);
    VolumeTraits measured = traits;
    if (!probeVolume(where, measured))
        return traits; // asked again next time, perhaps in a folder it can write to
    const std::lock_guard<std::mutex> hold(traitsLock());
    knownVolumes()[key] = measured;
    return measured;
}

bool renamesKeepInodes(const std::string& folder)
{
    return volumeTraits(folder).renameKeepsIdentity();
}

bool decidesAlone(const VolumeTraits& traits, SinceTaken since)
{
    if (since == SinceTaken::Untouched)
        return true;
    return (traits.renameKeepsInode || traits.keepsBirthTime) && traits.renameKeepsTime;
}

IdentityMatch matchIdentity(const FileIdentity& expected, const FileIdentity& now,
                            const VolumeTraits& traits, SinceTaken since)
{
    if (!now.exists)
        return IdentityMatch::Gone;
    if (!expected.exists || expected.device != now.device)
        return IdentityMatch::Other;
    const bool renamed = since == SinceTaken::Renamed;
    if ((!renamed || traits.renameKeepsInode) && expected.inode != now.inode)
        return IdentityMatch::Other;
    // The birth time goes with the file wherever the volume tells it.
    if (expected.birthNs != 0 && now.birthNs != 0 && expected.birthNs != now.birthNs)
        return IdentityMatch::Other;
    if (expected.size != now.size)
        return IdentityMatch::Changed;
    if ((!renamed || traits.renameKeepsTime) && expected.mtimeNs != now.mtimeNs)
        return IdentityMatch::Changed;
    return IdentityMatch::Same;
}

bool stillTheSame(const FileIdentity& expected, const FileIdentity& now, const VolumeTraits& traits,
                  SinceTaken since, const std::string& path, const std::string& reference)
{
    if (matchIdentity(expected, now, traits, since) != IdentityMatch::Same)
        return false;
    if (decidesAlone(traits, since))
        return true;
    const bool onlyLength = since == SinceTaken::Renamed && !traits.renameKeepsInode
        && !traits.keepsBirthTime && !traits.renameKeepsTime;
    if (reference.empty() || path.empty())
        return !onlyLength;
    return sameContents(path, reference);
}

bool isCopyOf(const FileIdentity& source, const FileIdentity& copy, const VolumeTraits& copyVolume,
              const std::string& copyPath, const std::string& sourcePath)
{
    if (!source.exists || !copy.exists || source.size != copy.size)
        return false;
    if (!sourcePath.empty() && identifyFile(sourcePath).exists)
        return sameContents(copyPath, sourcePath);
    // The source is gone (moved): its time, as the copy's volume keeps it.
    return copyVolume.timeStepNs > 0
        && (copy.mtimeNs == source.mtimeNs || copy.mtimeNs == copyVolume.keptTime(source.mtimeNs));
}

int restoreModifiedTime(const std::string& path, const FileIdentity& expected, int64_t mtimeNs)
{
    // Opened without following links and without blocking, and checked on the
    // handle itself, so the time set is the time of the file that was checked.
    const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat info {};
    int result = 0;
    if (fstat(fd, &info) != 0) {
        result = errno;
    } else if (!identityOf(info).unchangedSince(expected)) {
        result = ESTALE;
    } else {
        const struct timespec times[2] = {
            {0, UTIME_OMIT},
            {static_cast<time_t>(mtimeNs / 1000000000), static_cast<long>(mtimeNs % 1000000000)}};
        if (futimens(fd, times) != 0)
            result = errno;
    }
    close(fd);
    return result;
}

FileOutcome restoreLastWriteTime(const std::string& path, const FileIdentity& expected,
                                 int64_t mtimeNs)
{
    const int error = restoreModifiedTime(path, expected, mtimeNs);
    return error == 0 ? FileOutcome::done() : FileOutcome::failed(error);
}

} // namespace tarnvell::platform
