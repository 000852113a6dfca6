#include "platform/FileOps.h"

#include "platform/CopyProgress.h"

#include "platform/AnsiWidth.h"
#include "platform/Paths.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace tarnvell::platform {

namespace {

std::function<void(FileStep)>& stepHook()
{
    static std::function<void(FileStep)> hook;
    return hook;
}

void reach(FileStep step)
{
    if (stepHook())
        stepHook()(step);
}

// Closes a descriptor on every way out.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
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
    // surface only here, on FUSE volumes above all).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// For what a file system may refuse without failing the operation.
void ignoreResult(int) {}

// errno values that say "this file system cannot do that", not "that failed".
bool unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// The folder of a path as a name to open: "." for a bare name.
std::string folderToOpen(const std::string& path)
{
    std::string folder = folderOf(path);
    return folder.empty() ? std::string(".") : folder;
}

bool sameInode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An error answer that may come after the change was made: a network or FUSE
// volume whose reply was lost, or a server that did it and then failed. Only
// answers that say the change could not have begun are taken at their word: the
// target exists, another file system, nothing under the source's name, or "this
// file system cannot do that".
bool mayHaveHappened(int error)
{
    return error != EEXIST && error != EXDEV && error != ENOENT && !unsupported(error);
}

// Whether nothing is under the name any more (not "cannot tell").
bool nameGone(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// Removes a name only while it still reaches the very inode expected there:
// another program's file put under the name meanwhile stays.
void unlinkIfStill(const std::string& path, const struct stat& expected)
{
    struct stat now {};
    if (lstat(path.c_str(), &now) == 0 && sameInode(now, expected))
        unlink(path.c_str());
}

// Opens without blocking (FIFOs, devices) and keeps only regular files.
int openRegular(const std::string& path, int flags, struct stat* info)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags);
    if (fd < 0)
        return -1;
    if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) {
        const int error = S_ISDIR(info->st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The two names differ only in ASCII case, in one folder, and the folder's
// listing holds the source's spelling but not the target's although the target
// name reaches a file: a case-folding file system (FAT, exFAT) showing the
// source under another spelling. There each spelling may get its own inode
// number, so comparing inodes cannot tell.
bool isCaseOnlySpellingOfSource(const std::string& source, const std::string& target)
{
    const std::string sourceLeaf = fileNameOf(source);
    const std::string targetLeaf = fileNameOf(target);
    if (folderToOpen(source) != folderToOpen(target) || sourceLeaf == targetLeaf
        || asciiLower(sourceLeaf) != asciiLower(targetLeaf))
        return false;
    DIR* dir = opendir(folderToOpen(source).c_str());
    if (!dir)
        return false;
    bool sourceListed = false;
    bool targetListed = false;
    while (const dirent* entry = readdir(dir)) {
        sourceListed = sourceListed || sourceLeaf == entry->d_name;
        targetListed = targetListed || targetLeaf == entry->d_name;
    }
    closedir(dir);
    struct stat info {};
    return sourceListed && !targetListed && lstat(target.c_str(), &info) == 0;
}

// The target of a rename already exists under this name. It is the very same
// file when both names reach one inode that has no other links (its own name,
// or a spelling that differs only in case on a case-insensitive file system),
// or when the target is only another spelling of the source on a file system
// that folds case.
bool isSameFile(const std::string& source, const std::string& target)
{
    struct stat a {};
    struct stat b {};
    if (lstat(source.c_str(), &a) != 0 || lstat(target.c_str(), &b) != 0)
        return false;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return source == target || S_ISDIR(a.st_mode) || a.st_nlink == 1;
    return isCaseOnlySpellingOfSource(source, target);
}

enum class RenameOutcome { Done, TargetExists, CrossDevice, Failed };

RenameOutcome outcomeOf(int error)
{
    if (error == EEXIST)
        return RenameOutcome::TargetExists;
    if (error == EXDEV)
        return RenameOutcome::CrossDevice;
    return RenameOutcome::Failed;
}

// The last-write time a reserved name's empty file is given: 1980-01-02
// 00:00:00 UTC, an even second FAT keeps, a day after the first date it
// holds, and a time no camera or editor gives a file it saves now.
constexpr time_t kReservedTime = 315619200;

// Whether a file's status is that of a name's reservation as a rename or copy
// leaves it: an empty regular file with the reservation's mark, in any time
// zone a FAT volume may have stored it through.
bool isReservation(const struct stat& info)
{
    constexpr time_t day = 24 * 60 * 60;
    return S_ISREG(info.st_mode) && info.st_size == 0 && info.st_mtim.tv_sec > kReservedTime - day
        && info.st_mtim.tv_sec < kReservedTime + day;
}

// Where the file system can neither refuse an existing target in a rename nor
// make a second link (FAT, exFAT): the target name is first reserved by an
// exclusive create, which such a file system does refuse atomically, and the
// source is renamed onto that placeholder only while the name still reaches
// the placeholder and nobody has written into it.
RenameOutcome renameOntoPlaceholder(const std::string& source, const std::string& target)
{
    Fd placeholder(open(target.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    if (!placeholder.valid())
        return outcomeOf(errno);
    // The reservation's mark (both times: a FAT volume through FUSE ignores
    // the last-write time set alone), so what a kill leaves is told from
    // another program's empty file.
    const struct timespec marked[2] = {{kReservedTime, 0}, {kReservedTime, 0}};
    ignoreResult(futimens(placeholder.get(), marked));
    struct stat mine {};
    if (fstat(placeholder.get(), &mine) != 0)
        return RenameOutcome::Failed;
    // Still the empty file created above, under the target name, and still
    // linked there: looked at last of all before the rename.
    auto stillMine = [&] {
        struct stat now {};
        struct stat held {};
        return fstat(placeholder.get(), &held) == 0 && held.st_size == 0 && held.st_nlink > 0
               && lstat(target.c_str(), &now) == 0 && now.st_dev == mine.st_dev
               && now.st_ino == mine.st_ino && now.st_size == 0;
    };

    reach(FileStep::BeforeFinalName);

    if (!stillMine()) {
        errno = EEXIST;
        return RenameOutcome::TargetExists; // another program's file now: leave it
    }
    if (rename(source.c_str(), target.c_str()) == 0)
        return RenameOutcome::Done;
    const int error = errno;
    // The source's name gone despite the answer: the rename was made.
    if (mayHaveHappened(error) && nameGone(source))
        return RenameOutcome::Done;
    if (stillMine())
        unlink(target.c_str());
    errno = error;
    return outcomeOf(error);
}

// Renames without ever replacing an existing target: RENAME_NOREPLACE where the
// file system supports it, otherwise link + unlink, otherwise (FAT) the
// placeholder scheme above.
// After an error answer each step looks again before acting on it: a source
// whose name is gone while the target's is there was renamed, and a name is
// removed only while another name of the same file remains.
RenameOutcome renameNoReplaceAfter(int error, const std::string& source,
                                   const std::string& target);

RenameOutcome renameNoReplace(const std::string& source, const std::string& target)
{
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return RenameOutcome::Done;
    return renameNoReplaceAfter(errno, source, target);
}

// What follows a RENAME_NOREPLACE that answered error.
RenameOutcome renameNoReplaceAfter(int error, const std::string& source, const std::string& target)
{
    if (!unsupported(error)) {
        struct stat placed {};
        if (mayHaveHappened(error) && nameGone(source) && lstat(target.c_str(), &placed) == 0)
            return RenameOutcome::Done;
        errno = error;
        return outcomeOf(error);
    }

    struct stat info {};
    if (lstat(source.c_str(), &info) != 0)
        return RenameOutcome::Failed;
    if (!S_ISDIR(info.st_mode)) {
        bool linked = link(source.c_str(), target.c_str()) == 0;
        error = errno;
        struct stat now {};
        if (!linked && mayHaveHappened(error) && lstat(target.c_str(), &now) == 0
            && sameInode(now, info))
            linked = true; // made despite the answer
        if (linked) {
            if (unlink(source.c_str()) == 0)
                return RenameOutcome::Done;
            error = errno;
            if (mayHaveHappened(error) && nameGone(source))
                return RenameOutcome::Done; // the old name went despite the answer
            // The old name stays: the new one goes again only while both are
            // names of this very file.
            if (lstat(source.c_str(), &now) == 0 && sameInode(now, info))
                unlinkIfStill(target, info);
            errno = error;
            return RenameOutcome::Failed;
        }
        if (error != EPERM && error != EMLINK && !unsupported(error)) {
            errno = error;
            return outcomeOf(error);
        }
    }
    return renameOntoPlaceholder(source, target);
}

// A rename whose target already exists succeeds only when it is the same file;
// the plain rename then does what the platform does (nothing, or a case change).
// It replaces nothing else: two names of one inode with no other link are one
// file, and on a file system that folds case both spellings reach the one
// entry the rename changes. (Only a case-sensitive volume on which another
// program creates the other spelling between the look at the folder and the
// rename could lose that program's new file; a case change without that window
// would need a temporary name.)
bool finishSameFile(const std::string& source, const std::string& target)
{
    if (!isSameFile(source, target))
        return false;
    return source == target || rename(source.c_str(), target.c_str()) == 0;
}

// Told after every chunk; a progress that answers false abandons the copy
// (ECANCELED), so even a big file stops promptly.
struct CopyMeter {
    CopyProgress* progress = nullptr;
    off_t total = 0;

    bool report(off_t done) const
    {
        if (progress == nullptr || progress->copied(done, total))
            return true;
        errno = ECANCELED;
        return false;
    }
};

constexpr off_t kDefaultCopyChunk = 4 << 20;
std::atomic<off_t> copyChunkBytes{kDefaultCopyChunk};

// Copies [from, to) of the source to the same place in the target: in the
// kernel where it can, otherwise through a buffer.
bool copyRange(int from, int to, off_t begin, off_t end, bool& kernelCopy, const CopyMeter& meter)
{
    const off_t kChunk = copyChunkBytes.load(std::memory_order_relaxed);
    off_t at = begin;
    while (at < end) {
        const size_t length = static_cast<size_t>(std::min(end - at, kChunk));
        ssize_t n = -1;
        if (kernelCopy) {
            loff_t in = at;
            loff_t out = at;
            n = copy_file_range(from, &in, to, &out, length, 0);
            if (n < 0 && errno != EINTR && (errno == EXDEV || unsupported(errno))) {
                kernelCopy = false;
                continue;
            }
        } else {
            static constexpr size_t kBufferSize = 1 << 17;
            static thread_local std::vector<char> buffer(kBufferSize);
            n = pread(from, buffer.data(), std::min(length, kBufferSize), at);
            for (ssize_t written = 0; n > 0 && written < n;) {
                const ssize_t w = pwrite(to, buffer.data() + written,
                                         static_cast<size_t>(n - written), at + written);
                if (w < 0 && errno != EINTR)
                    return false;
                written += std::max<ssize_t>(w, 0);
            }
        }
        if (n == 0) {
            // The source ended early: cut short by another program, or a
            // volume that answered with less than it holds.
            struct stat now {};
            errno = fstat(from, &now) == 0 && now.st_size == end ? EIO : ESTALE;
            return false;
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        at += n;
        reach(FileStep::CopyChunkWritten);
        if (!meter.report(at))
            return false;
    }
    return true;
}

// Copies the contents: only the stretches that hold data, so holes stay holes,
// and the length last.
bool copyContents(int from, int to, off_t size, const CopyMeter& meter)
{
    bool kernelCopy = true;
    // Holes matter only in large files; a small one is copied in one go,
    // sparing two seeks per photo.
    static constexpr off_t kHoleWorthy = 1 << 20;
    if (size < kHoleWorthy)
        return copyRange(from, to, 0, size, kernelCopy, meter);
    off_t at = 0;
    off_t written = 0;
    while (at < size) {
        off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break; // nothing but a hole up to the end
            data = at; // no hole information: everything is data
        }
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        if (data >= size)
            break;
        if (!copyRange(from, to, data, hole, kernelCopy, meter))
            return false;
        written = hole;
        at = hole;
    }
    if (written == size)
        return true;
    // A final hole. Where the length cannot be set (fusefat), one zero byte
    // at the end gives it.
    return ftruncate(to, size) == 0 || pwrite(to, "", 1, size - 1) == 1;
}

// Extended attributes, ACLs among them (system.posix_acl_access); where the
// target's file system holds none, the copy does without, as mv does.
void copyExtendedAttributes(int from, int to)
{
    ssize_t listSize = flistxattr(from, nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(listSize));
    listSize = flistxattr(from, names.data(), names.size());
    if (listSize <= 0)
        return;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + listSize;
         name += std::char_traits<char>::length(name) + 1) {
        const ssize_t valueSize = fgetxattr(from, name, nullptr, 0);
        if (valueSize < 0)
            continue;
        value.resize(static_cast<size_t>(valueSize));
        const ssize_t got = fgetxattr(from, name, value.data(), value.size());
        if (got >= 0)
            ignoreResult(fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0));
    }
}

bool sameVersion(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
           && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string& temporaryLeaf()
{
    static std::string leaf;
    return leaf;
}

// A file being written in the target's folder, invisible under the final name
// until named. With O_TMPFILE it has no name at all, so nothing is left when
// the process dies; elsewhere it is a clearly named temporary (see
// setTemporaryName) that the run's journal knows of.
class PendingFile {
public:
    explicit PendingFile(const std::string& folder) : m_folder(folder)
    {
        m_fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return;
        std::random_device random;
        const std::string& given = temporaryLeaf();
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            char name[48];
            std::snprintf(name, sizeof name, "tarnvell-%08x%08x.tmp", random(), random());
            if (!given.empty() && attempt == 0) {
                m_path = folder + given;
            } else if (!given.empty()) {
                // Taken: the given name with a random part before ".tmp".
                m_path = folder + given.substr(0, given.size() - 4) + (name + 8);
            } else {
                m_path = folder + name;
            }
            m_fd = open(m_path.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            m_path.clear();
    }
    ~PendingFile()
    {
        // The caller reports why the copy failed from errno: clearing up must
        // not change it.
        const int error = errno;
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            unlink(m_path.c_str());
        errno = error;
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // The file has a name only where O_TMPFILE was missing.
    bool named() const { return !m_path.empty(); }

    // Gives the complete file the target name without replacing anything.
    bool giveName(const std::string& target)
    {
        if (fstat(m_fd, &m_written) != 0)
            return false;
        if (!named()) {
            char self[32];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
            if (linkat(AT_FDCWD, self, AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0
                || linkedDespiteError(target))
                return closeNamed(target);
            if (errno != ENOENT)
                return false;
            // No /proc: linking a descriptor needs the capability root has.
            if (linkat(m_fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0
                || linkedDespiteError(target))
                return closeNamed(target);
            return false;
        }
        // A write error on a FUSE volume surfaces only at close.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            return false;
        if (renameNoReplace(m_path, target) != RenameOutcome::Done)
            return false;
        m_path.clear();
        return true;
    }

    // The file as written, just before it was named.
    const struct stat& written() const { return m_written; }

private:
    // A link answered with an error may have been made all the same.
    bool linkedDespiteError(const std::string& target) const
    {
        const int error = errno;
        struct stat now {};
        if (mayHaveHappened(error) && lstat(target.c_str(), &now) == 0 && sameInode(now, m_written))
            return true;
        errno = error;
        return false;
    }

    // A close that reports a late write error takes the name away again, but
    // only while it still reaches this very file.
    bool closeNamed(const std::string& target)
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) == 0)
            return true;
        const int error = errno;
        unlinkIfStill(target, m_written);
        errno = error;
        return false;
    }

    std::string m_folder;
    std::string m_path;
    int m_fd = -1;
    struct stat m_written {};
};

// Sets the last-write time (and access time) again after a temporary was
// renamed into place: fusefat gives a renamed file a new time (which the
// kernel's cached attributes hide for a moment, so there is nothing to compare
// with). Set through a descriptor, and only while the name reaches the very
// file written.
void restoreTimes(const std::string& target, const struct stat& source, const struct stat& written)
{
    Fd placed(open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat now {};
    if (!placed.valid() || fstat(placed.get(), &now) != 0 || !sameInode(now, written))
        return;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ignoreResult(futimens(placed.get(), times));
}

enum class CopyKind { Copy, Move };

// Copies a regular file into a pending file in the target's folder and names
// it only when complete. For a move, also owner, group and extended
// attributes; flushToDisk flushes the file and its folder. `copied` receives
// the source's status as the copy read it, `placed` the copy's as it was left
// under the target name.
bool copyIntoPlace(const std::string& source, const std::string& target, CopyKind kind,
                   bool flushToDisk, struct stat* copied, struct stat* placed,
                   CopyProgress* progress)
{
    struct stat info {};
    // A move never follows a link: it would copy what the link points at and
    // then remove the link.
    Fd from(openRegular(source, kind == CopyKind::Move ? O_NOFOLLOW : 0, &info));
    if (!from.valid())
        return false;
    // A large copy onto an existing name is refused before any byte is copied;
    // the naming refuses it anyway.
    struct stat existing {};
    if (info.st_size >= (1 << 20) && lstat(target.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    const std::string folder = folderToOpen(target);
    PendingFile pending(folder);
    if (!pending.valid())
        return false;
    const int to = pending.fd();
    if (!copyContents(from.get(), to, info.st_size, CopyMeter{progress, info.st_size}))
        return false;
    // A source written to while it was copied gives no faithful copy.
    struct stat after {};
    if (fstat(from.get(), &after) != 0)
        return false;
    if (!sameVersion(info, after)) {
        errno = ESTALE;
        return false;
    }

    // What a file system cannot store (permission bits on FAT, owners on
    // exFAT, attributes on tmpfs) does not fail the copy: the contents and
    // the name decide.
    // Owner and group only where permitted (root, or a group of the mover's):
    // otherwise the mover owns the new file, as with mv.
    if (kind == CopyKind::Move)
        ignoreResult(fchown(to, info.st_uid, info.st_gid));
    ignoreResult(fchmod(to, info.st_mode & 07777));
    if (kind == CopyKind::Move)
        copyExtendedAttributes(from.get(), to);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ignoreResult(futimens(to, times));
    if (flushToDisk && fsync(to) != 0)
        return false;

    const bool renamedIntoPlace = pending.named();
    if (!pending.giveName(target))
        return false;
    if (renamedIntoPlace)
        restoreTimes(target, info, pending.written());
    if (flushToDisk) {
        Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.valid() && fsync(dir.get()) != 0 && !unsupported(errno)) {
            const int error = errno;
            unlinkIfStill(target, pending.written());
            errno = error;
            return false;
        }
    }
    if (copied)
        *copied = info;
    if (placed && (lstat(target.c_str(), placed) != 0 || !sameInode(*placed, pending.written())))
        *placed = pending.written(); // only the inode is then known
    return true;
}

// A move across file systems removes its source, so a source that cannot be
// removed (a read-only card, a folder without write permission) fails the
// move before anything is copied.
bool sourceRemovable(const std::string& source)
{
    return faccessat(AT_FDCWD, folderToOpen(source).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Whether one flush of the whole file system holding the folder reaches the
// disk. A FUSE volume passes it on only where its server implements it.
bool flushedWithFileSystem(const std::string& folder)
{
    constexpr decltype(statfs::f_type) fuseMagic = 0x65735546;
    struct statfs info {};
    return statfs(folder.c_str(), &info) == 0 && info.f_type != fuseMagic;
}

// Takes back the copy a move placed at target while the source is still there
// as it was copied and the target's name still reaches the very file written,
// as it was left (another program's file put there meanwhile stays); otherwise
// both stay.
void takeBackCopy(const std::string& source, const std::string& target, const FileIdentity& copied,
                  const FileIdentity& placed)
{
    if (!identifyFile(source).unchangedSince(copied))
        return;
    if (identifyFile(target).unchangedSince(placed))
        unlink(target.c_str());
}

// Removes a moved file's source while its name still reaches the very file
// copied; returns 0 or why not. An error answered after the source's name went
// is a move done: the copy, the only one left, stays. A source that stays as
// it was takes its copy back (no second copy stays); a source saved anew stays
// beside the copy of its old version.
int removeMovedSource(const std::string& source, const std::string& target,
                      const FileIdentity& copied, const FileIdentity& placed)
{
    reach(FileStep::MoveCopied);
    struct stat now {};
    if (lstat(source.c_str(), &now) != 0)
        return errno; // why the look itself failed
    if (!identityOf(now).unchangedSince(copied))
        return ESTALE;
    if (unlink(source.c_str()) == 0)
        return 0;
    const int error = errno;
    if (mayHaveHappened(error) && nameGone(source))
        return 0;
    takeBackCopy(source, target, copied, placed);
    return error;
}

enum class MoveStart { Done, Failed, AcrossFileSystems };

// The part of every move before anything is copied: a rename where source and
// target share a file system.
MoveStart startMove(const std::string& source, const std::string& target)
{
    switch (renameNoReplace(source, target)) {
    case RenameOutcome::Done:
        return MoveStart::Done;
    case RenameOutcome::TargetExists:
        if (finishSameFile(source, target))
            return MoveStart::Done;
        errno = EEXIST;
        return MoveStart::Failed;
    case RenameOutcome::Failed:
        return MoveStart::Failed;
    case RenameOutcome::CrossDevice:
        break;
    }
    return sourceRemovable(source) ? MoveStart::AcrossFileSystems : MoveStart::Failed;
}

// A complete move across file systems: the copy and its folder flushed, then
// the source removed.
bool moveAcrossNow(const std::string& source, const std::string& target, CopyProgress* progress)
{
    struct stat copied {};
    struct stat placed {};
    if (!copyIntoPlace(source, target, CopyKind::Move, true, &copied, &placed, progress))
        return false;
    const int error = removeMovedSource(source, target, identityOf(copied), identityOf(placed));
    errno = error;
    return error == 0;
}

} // namespace

bool isUnsafeLeafName(const std::string& name)
{
    return name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos;
}

void setTemporaryName(const std::string& leaf)
{
    // Only a name that stays in its folder and ends as a temporary does.
    const bool fits = leaf.size() > 4 && leaf.compare(leaf.size() - 4, 4, ".tmp") == 0
                      && !isUnsafeLeafName(leaf);
    temporaryLeaf() = fits ? leaf : std::string();
}

void setCopyChunkBytes(size_t bytes)
{
    copyChunkBytes = bytes == 0 ? kDefaultCopyChunk : static_cast<off_t>(bytes);
}

void setFileStepHook(std::function<void(FileStep)> hook)
{
    stepHook() = std::move(hook);
}

int OpenRegularFileForReading(const std::string& path)
{
    struct stat info {};
    return openRegular(path, 0, &info);
}

namespace {

bool renamed(RenameOutcome outcome, const std::string& source, const std::string& target)
{
    switch (outcome) {
    case RenameOutcome::Done:
        return true;
    case RenameOutcome::TargetExists:
        if (finishSameFile(source, target))
            return true;
        errno = EEXIST; // whatever the looks at the two names left
        return false;
    case RenameOutcome::CrossDevice:
    case RenameOutcome::Failed:
        return false;
    }
    return false;
}

} // namespace

bool RenameFile(const std::string& source, const std::string& target)
{
    return renamed(renameNoReplace(source, target), source, target);
}

bool RenameInFolder(const OpenFolder& folder, const std::string& from, const std::string& to)
{
    // The names alone: the kernel looks up no path for each of thousands.
    if (folder.fd() >= 0
        && renameat2(folder.fd(), from.c_str(), folder.fd(), to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const int error = errno;
    const std::string source = folder.path() + from;
    const std::string target = folder.path() + to;
    if (folder.fd() < 0)
        return RenameFile(source, target);
    return renamed(renameNoReplaceAfter(error, source, target), source, target);
}

OpenFolder::OpenFolder(const std::string& path)
    : m_path(path), m_fd(open(path.empty() ? "." : path.c_str(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC))
{
}

OpenFolder::~OpenFolder()
{
    if (m_fd >= 0)
        close(m_fd);
}


bool CopyFileNoReplace(const std::string& source, const std::string& target, CopyProgress* progress)
{
    return copyIntoPlace(source, target, CopyKind::Copy, false, nullptr, nullptr, progress);
}

bool MoveFile(const std::string& source, const std::string& target, CopyProgress* progress)
{
    switch (startMove(source, target)) {
    case MoveStart::Done:
        return true;
    case MoveStart::Failed:
        return false;
    case MoveStart::AcrossFileSystems:
        break;
    }
    return moveAcrossNow(source, target, progress);
}

MoveBatch::~MoveBatch()
{
    try {
        settle();
    } catch (...) { // NOLINT(bugprone-empty-catch): out of memory while unwinding; both copies stay
    }
}

MoveBatch::Outcome MoveBatch::move(const std::string& source, const std::string& target,
                                   CopyProgress* progress)
{
    errno = 0;
    const Outcome outcome = moveOrWait(source, target, progress);
    if (outcome == Outcome::Failed)
        m_lastFailure = FileOutcome::failed(errno);
    return outcome;
}

MoveBatch::Outcome MoveBatch::moveOrWait(const std::string& source, const std::string& target,
                                         CopyProgress* progress)
{
    switch (startMove(source, target)) {
    case MoveStart::Done:
        return Outcome::Moved;
    case MoveStart::Failed:
        return Outcome::Failed;
    case MoveStart::AcrossFileSystems:
        break;
    }
    if (!flushedWithFileSystem(folderToOpen(target)))
        return moveAcrossNow(source, target, progress) ? Outcome::Moved : Outcome::Failed;

    struct stat copied {};
    struct stat placed {};
    if (!copyIntoPlace(source, target, CopyKind::Move, false, &copied, &placed, progress))
        return Outcome::Failed;
    if (m_waiting.empty())
        m_firstWaiting = std::chrono::steady_clock::now();
    m_waiting.push_back(Waiting{source, target, identityOf(copied), identityOf(placed)});
    m_waitingBytes += copied.st_size;
    return Outcome::Waiting;
}

bool MoveBatch::full() const
{
    constexpr size_t manyFiles = 1000;
    constexpr int64_t muchData = int64_t{64} << 20;
    constexpr auto longWait = std::chrono::seconds(1);
    return m_waiting.size() >= manyFiles || m_waitingBytes >= muchData
           || (!m_waiting.empty() && std::chrono::steady_clock::now() - m_firstWaiting >= longWait);
}

std::vector<MoveBatch::Settled> MoveBatch::settle()
{
    std::vector<Waiting> waiting;
    waiting.swap(m_waiting);
    m_waitingBytes = 0;

    // One flush per folder written to (a run writes to one): syncfs writes out
    // the copies' contents and their names in one commit.
    std::vector<std::pair<std::string, int>> flushes;
    auto flushOf = [&flushes](const std::string& folder) {
        for (const auto& [flushed, error] : flushes)
            if (flushed == folder)
                return error;
        Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const int error = !dir.valid() ? errno : syncfs(dir.get()) != 0 ? errno : 0;
        flushes.emplace_back(folder, error);
        return error;
    };

    std::vector<Settled> settled;
    settled.reserve(waiting.size());
    for (const Waiting& entry : waiting) {
        int error = flushOf(folderToOpen(entry.target));
        // A copy not known to be on the disk is taken back where it may be.
        if (error != 0)
            takeBackCopy(entry.source, entry.target, entry.copied, entry.placed);
        else
            error = removeMovedSource(entry.source, entry.target, entry.copied, entry.placed);
        settled.push_back(Settled{entry.source, entry.target, error});
    }
    return settled;
}

bool DeleteFile(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return false;
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (unlink(path.c_str()) == 0)
        return true;
    // An error answered after the name went is a delete done.
    const int error = errno;
    if (mayHaveHappened(error) && nameGone(path))
        return true;
    errno = error;
    return false;
}

bool bearsReservationMark(const FileIdentity& identity)
{
    struct stat info {};
    info.st_mode = identity.exists ? S_IFREG : 0;
    info.st_size = identity.size;
    info.st_mtim.tv_sec = static_cast<time_t>(identity.mtimeNs / 1000000000);
    return isReservation(info);
}

bool removeIfStill(const std::string& path, const FileIdentity& expected)
{
    if (!identifyFile(path).unchangedSince(expected))
        return false;
    if (unlink(path.c_str()) == 0)
        return true;
    // An error answered after the name went is a removal done.
    return mayHaveHappened(errno) && nameGone(path);
}

bool removeReservedName(const std::string& target)
{
    const FileIdentity found = identifyFile(target);
    return bearsReservationMark(found) && removeIfStill(target, found);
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

bool RemoveEmptyDir(const std::string& path)
{
    // rmdir itself refuses a folder that is not empty, so nothing put there in
    // the meantime is ever lost.
    return rmdir(path.c_str()) == 0;
}

namespace {

// errno cleared first: a failure that sets none reads as an I/O error, never
// as a stale reason of an earlier call.
template <class Operation> FileOutcome outcomeOf(Operation operation)
{
    errno = 0;
    return FileOutcome::of(operation());
}

} // namespace

FileOutcome renameTo(const std::string& source, const std::string& target)
{
    return outcomeOf([&] { return RenameFile(source, target); });
}

FileOutcome renameWithin(const OpenFolder& folder, const std::string& from, const std::string& to)
{
    return outcomeOf([&] { return RenameInFolder(folder, from, to); });
}

FileOutcome copyTo(const std::string& source, const std::string& target, CopyProgress* progress)
{
    return outcomeOf([&] { return CopyFileNoReplace(source, target, progress); });
}

FileOutcome moveTo(const std::string& source, const std::string& target, CopyProgress* progress)
{
    return outcomeOf([&] { return MoveFile(source, target, progress); });
}

FileOutcome removeFile(const std::string& path)
{
    return outcomeOf([&] { return DeleteFile(path); });
}

FileOutcome makeFolder(const std::string& path)
{
    return outcomeOf([&] { return CreateDir(path); });
}

FileOutcome removeEmptyFolder(const std::string& path)
{
    return outcomeOf([&] { return RemoveEmptyDir(path); });
}

bool nameExists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

bool isSameFolder(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat first {};
    struct stat second {};
    return stat(a.empty() ? "." : a.c_str(), &first) == 0
        && stat(b.empty() ? "." : b.c_str(), &second) == 0 && sameInode(first, second);
}

uint64_t deviceOf(const std::string& path)
{
    struct stat info {};
    return stat(path.empty() ? "." : path.c_str(), &info) == 0 ? info.st_dev : 0;
}

} // namespace tarnvell::platform
