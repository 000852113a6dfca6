#include "platform/FileOps.h"

#include "platform/CopyProgress.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvell::platform {

namespace {

// Closes a descriptor on every way out.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports whether the close succeeded (a write error can
    // surface only here).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// The target of a rename already exists under this name. It is the very same
// file when both names reach one inode that has no other links (its own name,
// or a spelling that differs only in case on a case-insensitive file system).
bool isSameFile(const std::string& source, const std::string& target)
{
    struct stat a {};
    struct stat b {};
    if (lstat(source.c_str(), &a) != 0 || lstat(target.c_str(), &b) != 0)
        return false;
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino)
        return false;
    return source == target || S_ISDIR(a.st_mode) || a.st_nlink == 1;
}

enum class RenameOutcome { Done, TargetExists, CrossDevice, Failed };

// Renames without ever replacing an existing target: RENAME_NOREPLACE where the
// file system supports it, otherwise link + unlink, otherwise (FAT) a check for
// the target right before the rename.
RenameOutcome renameNoReplace(const std::string& source, const std::string& target)
{
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return RenameOutcome::Done;
    int error = errno;
    if (error == EXDEV)
        return RenameOutcome::CrossDevice;
    if (error == EEXIST)
        return RenameOutcome::TargetExists;
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP && error != EOPNOTSUPP)
        return RenameOutcome::Failed;

    struct stat info {};
    if (lstat(source.c_str(), &info) != 0)
        return RenameOutcome::Failed;
    if (!S_ISDIR(info.st_mode)) {
        if (link(source.c_str(), target.c_str()) == 0) {
            if (unlink(source.c_str()) == 0)
                return RenameOutcome::Done;
            unlink(target.c_str());
            return RenameOutcome::Failed;
        }
        error = errno;
        if (error == EEXIST)
            return RenameOutcome::TargetExists;
        if (error == EXDEV)
            return RenameOutcome::CrossDevice;
        if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != ENOSYS
            && error != EMLINK)
            return RenameOutcome::Failed;
    }
    // No way to refuse atomically here: check, then rename at once.
    if (lstat(target.c_str(), &info) == 0)
        return RenameOutcome::TargetExists;
    if (rename(source.c_str(), target.c_str()) == 0)
        return RenameOutcome::Done;
    return errno == EXDEV ? RenameOutcome::CrossDevice : RenameOutcome::Failed;
}

// A rename whose target already exists succeeds only when it is the same file;
// the plain rename then does what the platform does (nothing, or a case change).
bool finishSameFile(const std::string& source, const std::string& target)
{
    if (!isSameFile(source, target))
        return false;
    return source == target || rename(source.c_str(), target.c_str()) == 0;
}

// Chunks between progress reports: small enough to abandon a big copy promptly.
constexpr off_t kProgressChunk = off_t{8} << 20;

bool reportProgress(CopyProgress* progress, off_t done, off_t size)
{
    if (progress == nullptr || progress->copied(done, size))
        return true;
    errno = ECANCELED;
    return false;
}

bool copyContents(int from, int to, off_t size, CopyProgress* progress)
{
    // copy_file_range lets the kernel copy (and reflink where it can); fall back
    // to read/write for file systems that refuse it.
    off_t copied = 0;
    while (copied < size) {
        const off_t want = progress ? std::min(size - copied, kProgressChunk) : size - copied;
        const ssize_t n = copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(want), 0);
        if (n > 0) {
            copied += n;
            if (!reportProgress(progress, copied, size))
                return false;
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP
                            || errno == EINVAL))
            break;
        return false;
    }
    static constexpr size_t kBufferSize = 1 << 17;
    static thread_local char buffer[kBufferSize];
    off_t sinceReport = 0;
    for (;;) {
        const ssize_t n = read(from, buffer, kBufferSize);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        ssize_t written = 0;
        while (written < n) {
            const ssize_t w = write(to, buffer + written, static_cast<size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            written += w;
        }
        copied += n;
        sinceReport += n;
        if (sinceReport >= kProgressChunk) {
            sinceReport = 0;
            if (!reportProgress(progress, copied, size))
                return false;
        }
    }
}

} // namespace

bool isUnsafeLeafName(const std::string& name)
{
    return name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos;
}

bool RenameFile(const std::string& source, const std::string& target)
{
    switch (renameNoReplace(source, target)) {
    case RenameOutcome::Done:
        return true;
    case RenameOutcome::TargetExists:
        return finishSameFile(source, target);
    case RenameOutcome::CrossDevice:
    case RenameOutcome::Failed:
        return false;
    }
    return false;
}

bool CopyFileNoReplace(const std::string& source, const std::string& target,
                       CopyProgress* progress)
{
    Fd from(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!from.valid())
        return false;
    struct stat info {};
    if (fstat(from.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;

    // O_EXCL: an existing target (or a link planted in its place) is never opened.
    Fd to(open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!to.valid())
        return false;

    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    const bool ok = copyContents(from.get(), to.get(), info.st_size, progress)
        && fchmod(to.get(), info.st_mode & 07777) == 0 && futimens(to.get(), times) == 0;
    if (!to.close() || !ok) {
        const int error = errno;
        unlink(target.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool MoveFile(const std::string& source, const std::string& target, CopyProgress* progress)
{
    switch (renameNoReplace(source, target)) {
    case RenameOutcome::Done:
        return true;
    case RenameOutcome::TargetExists:
        return finishSameFile(source, target);
    case RenameOutcome::Failed:
        return false;
    case RenameOutcome::CrossDevice:
        break;
    }
    // Across file systems: copy, then remove the source; any failure leaves the
    // source in place and no copy behind.
    if (!CopyFileNoReplace(source, target, progress))
        return false;
    if (unlink(source.c_str()) != 0) {
        const int error = errno;
        unlink(target.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool DeleteFile(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    return unlink(path.c_str()) == 0;
}

bool DirectoryExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDir(const std::string& path)
{
    return mkdir(path.c_str(), 0777) == 0;
}

} // namespace tarnvell::platform
