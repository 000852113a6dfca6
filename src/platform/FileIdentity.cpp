#include "platform/FileIdentity.h"

#include <cerrno>
#include <cstring>
#include <vector>
#include <cstdint>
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
    // others is spared it.
    struct statx info {};
    if (statx(folderFd, leaf.c_str(), AT_SYMLINK_NOFOLLOW,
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

bool renamesKeepInodes(const std::string& folder)
{
    constexpr long msdosMagic = 0x4d44;
    constexpr long exfatMagic = 0x2011BAB0;
    constexpr long fuseMagic = 0x65735546;
    constexpr long ntfsMagic = 0x5346544e;
    struct statfs info {};
    if (statfs(folder.c_str(), &info) != 0)
        return false;
    const long type = static_cast<long>(info.f_type);
    return type != msdosMagic && type != exfatMagic && type != fuseMagic && type != ntfsMagic;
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

} // namespace tarnvell::platform
