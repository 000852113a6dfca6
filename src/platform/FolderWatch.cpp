/*
 * Collects the names of a folder's entries that change, and gives up as soon as a change could go
 * unseen. The constructor opens the folder, sets an inotify watch through that handle and checks
 * the file system and the mount table; when one of these fails, end() closes the handles.
 * takeChanges empties the queue without waiting, then makes sure that the path still leads to the
 * watched folder and that nothing is mounted inside it. After it returns false, names read earlier
 * can no longer be relied on.
 */
#include "platform/FolderWatch.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <limits.h>
#include <linux/magic.h>
#include <poll.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tarnvell::platform {

namespace {

// File systems whose every change on this machine reaches the kernel's change
// notification: local disks and memory. Network and FUSE file systems can
// change behind it and are not watched.
bool changesAllShow(int handle)
{
    struct statfs info {};
    if (fstatfs(handle, &info) != 0)
        return false;
    constexpr unsigned long kXfs = 0x58465342;
    constexpr unsigned long kF2fs = 0xF2F52010;
    constexpr unsigned long kExfat = 0x2011BAB0;
    constexpr unsigned long kNtfs = 0x5346544E;
    constexpr unsigned long kNtfs3 = 0x7366746E;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case MSDOS_SUPER_MAGIC:
    case kXfs:
    case kF2fs:
    case kExfat:
    case kNtfs:
    case kNtfs3:
        return true;
    default:
        return false;
    }
}

constexpr uint32_t kEntryChanges = IN_ATTRIB | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_FROM
    | IN_MOVED_TO;
// After a queue overflow events are lost, so it counts as the end of the watch just as the
// folder's removal does.
constexpr uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED
    | IN_Q_OVERFLOW;

// A mount point's path as the mount table writes it: space, tab, newline and
// backslash as three octal digits after a backslash.
std::string unescapedMountPath(const std::string& text)
{
    std::string path;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string octal = text.substr(i + 1, 3);
            if (octal.find_first_not_of("01234567") == std::string::npos) {
                // "My\040Card" becomes "My Card": octal 040 is 32, a space. The three digits are
                // skipped here and the backslash by the loop's own step.
                path += static_cast<char>(std::stoi(octal, nullptr, 8));
                i += 3;
                continue;
            }
        }
        path += text[i];
    }
    return path;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

FolderWatch::FolderWatch(const std::string& folder) : m_folder(folder)
{
    const int handle = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    m_folderHandle = handle;
    // The watch goes on the very folder opened, through its handle.
    const std::string handlePath = "/proc/self/fd/" + std::to_string(handle);
    char real[PATH_MAX];
    const ssize_t length = readlink(handlePath.c_str(), real, sizeof real);
    m_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Opened before the table is first searched, so a mount made in between still shows as a
    // change at the next poll.
    m_mounts = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    // readlink cuts a long path short without an error, so a length that fills the buffer may be a
    // truncated path and is refused.
    if (!changesAllShow(handle) || length <= 0 || length >= static_cast<ssize_t>(sizeof real)
        || m_notify < 0 || m_mounts < 0
        || inotify_add_watch(m_notify, handlePath.c_str(), kEntryChanges | IN_ONLYDIR) < 0) {
        end();
        return;
    }
    m_realFolder.assign(real, static_cast<size_t>(length));
    // With the slash at its end, "/a/photos/" is no prefix of "/a/photos2", a neighbouring mount
    // that must not count.
    if (m_realFolder.back() != '/')
        m_realFolder += '/';
    if (mountedInside())
        end();
}

FolderWatch::~FolderWatch()
{
    end();
}

void FolderWatch::end()
{
    // The handles are set to -1 so that the destructor can call this again after an earlier end
    // without closing a number since reused.
    for (int* handle : {&m_folderHandle, &m_notify, &m_mounts}) {
        if (*handle >= 0)
            close(*handle);
        *handle = -1;
    }
}

bool FolderWatch::stillTheFolder() const
{
    // The handle stays with the folder first opened even when that is renamed and another takes
    // its path; comparing both shows this.
    struct stat watched {};
    struct stat now {};
    return fstat(m_folderHandle, &watched) == 0 && stat(m_folder.c_str(), &now) == 0
        && sameFile(watched, now);
}

bool FolderWatch::mountedInside()
{
    // Something mounted on one of the folder's entries hides that entry
    // without any change to the folder.
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        const std::string path = unescapedMountPath(point);
        // The folder being a mount point itself does not count: its own path, without the slash,
        // is shorter than m_realFolder.
        if (path.size() > m_realFolder.size() && path.compare(0, m_realFolder.size(), m_realFolder) == 0)
            return true;
    }
    return false;
}

bool FolderWatch::takeChanges(std::vector<std::string>& changed)
{
    if (!watching())
        return false;
    // Events are read in place, hence the alignment. read fails if the next event does not fit,
    // and this size holds many with the longest names.
    alignas(struct inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t length = read(m_notify, buffer.data(), buffer.size());
        if (length < 0 && errno == EINTR)
            continue;
        // The descriptor does not block, so EAGAIN means that the queue is empty.
        if (length < 0 && errno == EAGAIN)
            break;
        if (length <= 0) {
            end();
            return false;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer.data() + at);
            // len counts the zero bytes that pad the name, so the step lands on the next event,
            // while the name itself ends at its first zero.
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            // An event without a name is about the folder itself.
            if ((event->mask & kFolderGone) != 0 || event->len == 0) {
                end();
                return false;
            }
            changed.emplace_back(event->name);
        }
    }
    struct pollfd mounts {m_mounts, POLLPRI, 0};
    // The mount table signals a change with POLLPRI, and a zero timeout only asks. Without a
    // change the table need not be parsed again; a failed poll counts as one.
    const bool mountsChanged = poll(&mounts, 1, 0) != 0;
    if (!stillTheFolder() || (mountsChanged && mountedInside())) {
        end();
        return false;
    }
    return true;
}

} // namespace tarnvell::platform
