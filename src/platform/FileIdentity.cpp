#include "platform/FileIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

FileIdentity identifyFile(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return {};
    return identityOf(info);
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
