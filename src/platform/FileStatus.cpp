// The file statuses read now (FileStatus.h) and read ahead (FileStatusesAhead.h)
// share the batched looks of both threads, so both live here.
#include "platform/FileStatus.h"
#include "platform/FileStatusesAhead.h"

#include "platform/FolderNames.h"
#include "platform/FolderWatch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tarnvell::platform {

namespace {

// The identity's fields too (FileIdentity): asking for them costs a look no
// more on the file systems a photo lives on.
constexpr unsigned kStatusMask =
    STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_NLINK | STATX_INO | STATX_BTIME;

FileStatus lookAt(int folderHandle, const char* path)
{
    FileStatus status;
    struct statx info {};
    // The name itself first: a symbolic link is then known as one, and the
    // look that follows it gives what the path leads to.
    if (statx(folderHandle, path, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, kStatusMask, &info)
        != 0) {
        status.error = errno;
        status.changesShowInFolder = true;
        status.identityKept = true; // nothing there: no identity
        return status;
    }
    const bool link = S_ISLNK(info.stx_mode);
    if (link && statx(folderHandle, path, AT_STATX_SYNC_AS_STAT, kStatusMask, &info) != 0) {
        status.error = errno;
        return status;
    }
    status.folder = S_ISDIR(info.stx_mode);
    status.changesShowInFolder = !link && !status.folder && info.stx_nlink <= 1;
    status.size = static_cast<int64_t>(info.stx_size);
    status.modifiedSeconds = info.stx_mtime.tv_sec;
    status.modifiedNanoseconds = info.stx_mtime.tv_nsec;
    if (!link)
        status.keepIdentity(identityOf(info));
    return status;
}

// The folder opened once, so each look walks only the name; where a folder and
// name together are too long for a path, or the folder cannot be opened, the
// whole path is looked at, which gives the failure a look at it gives.
class FolderLooks {
public:
    FolderLooks(const std::string& folder, int folderHandle) : m_folder(folder)
    {
        if (folderHandle >= 0) {
            m_handle = folderHandle;
        } else if (!folder.empty()) {
            m_handle = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            m_owned = m_handle >= 0;
        }
    }
    ~FolderLooks()
    {
        if (m_owned)
            close(m_handle);
    }
    FolderLooks(const FolderLooks&) = delete;
    FolderLooks& operator=(const FolderLooks&) = delete;

    FileStatus look(const std::string& name) const
    {
        if (m_handle >= 0 && m_folder.size() + name.size() < PATH_MAX && !name.empty())
            return lookAt(m_handle, name.c_str());
        // The whole path can fail where the name in its folder is found.
        FileStatus status = lookAt(AT_FDCWD, (m_folder + name).c_str());
        status.identityKept = false;
        return status;
    }

private:
    std::string m_folder;
    int m_handle = -1;
    bool m_owned = false;
};

constexpr size_t kBatch = 64;

// A selection of 100,000 files holds a status for each.
static_assert(sizeof(FileStatus) <= 48);

} // namespace

void FileStatus::keepIdentity(const FileIdentity& identity)
{
    identityKept = true;
    regular = identity.exists;
    device = static_cast<uint32_t>(major(identity.device) << 20 | minor(identity.device));
    inode = identity.inode;
    birthNs = identity.birthNs;
}

FileIdentity FileStatus::identity() const
{
    FileIdentity identity;
    identity.exists = regular;
    identity.device = makedev(device >> 20, device & 0xFFFFF);
    identity.inode = inode;
    identity.size = size;
    identity.mtimeNs = modifiedSeconds * 1000000000 + modifiedNanoseconds;
    identity.birthNs = birthNs;
    return identity;
}

void NamePositions::build(const std::vector<std::string>& names)
{
    size_t slots = 16;
    while (slots < names.size() * 2)
        slots *= 2;
    m_slots.assign(slots, kNone32);
    m_names = &names;
    m_repeats = false;
    for (size_t i = 0; i < names.size(); ++i) {
        size_t slot = std::hash<std::string_view>()(names[i]) & (slots - 1);
        while (m_slots[slot] != kNone32 && names[m_slots[slot]] != names[i])
            slot = (slot + 1) & (slots - 1);
        if (m_slots[slot] == kNone32)
            m_slots[slot] = static_cast<uint32_t>(i);
        else
            m_repeats = true;
    }
}

size_t NamePositions::find(std::string_view name) const
{
    if (m_slots.empty())
        return kNone;
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = std::hash<std::string_view>()(name) & mask; m_slots[slot] != kNone32;
         slot = (slot + 1) & mask) {
        if ((*m_names)[m_slots[slot]] == name)
            return m_slots[slot];
    }
    return kNone;
}

// Looks at the files of a list in batches that any thread may take: a helper
// thread and the thread that waits for the answer share them.
class StatusLooks {
public:
    // names must stay as they are while it lives.
    StatusLooks(const std::string& folder, int folderHandle, const std::vector<std::string>& names,
                size_t count)
        : m_looks(folder, folderHandle), m_names(names), m_count(count), m_statuses(count)
    {
    }
    ~StatusLooks()
    {
        m_next = m_count;
        if (m_helper.joinable())
            m_helper.join();
    }
    StatusLooks(const StatusLooks&) = delete;
    StatusLooks& operator=(const StatusLooks&) = delete;

    void setAfterLook(std::function<void(size_t)> afterLook) { m_afterLook = std::move(afterLook); }

    // A second thread takes batches until none are left, after doing first,
    // when given, some work of its own; without one the caller of finish()
    // looks at all.
    void startHelper(std::function<void()> first = {})
    {
        try {
            m_helper = std::thread([this, first = std::move(first)] {
                if (first)
                    first();
                while (takeBatch()) {
                }
            });
        } catch (const std::system_error&) {
        }
    }

    // Looks at what is left on the calling thread, then waits for the helper's
    // last batch; afterwards every status is there.
    std::vector<FileStatus>& finish(const KeepAlive& keepAlive)
    {
        while (takeBatch()) {
            if (keepAlive)
                keepAlive();
        }
        std::unique_lock lock(m_mutex);
        while (m_done < m_count) {
            if (keepAlive) {
                lock.unlock();
                keepAlive();
                lock.lock();
            }
            m_doneChanged.wait_for(lock, std::chrono::milliseconds(10));
        }
        lock.unlock();
        if (m_helper.joinable())
            m_helper.join();
        return m_statuses;
    }

    void waitForHelper()
    {
        if (m_helper.joinable())
            m_helper.join();
    }

private:
    bool takeBatch()
    {
        const size_t first = m_next.fetch_add(kBatch);
        if (first >= m_count)
            return false;
        const size_t end = std::min(first + kBatch, m_count);
        for (size_t i = first; i < end; ++i) {
            m_statuses[i] = m_looks.look(m_names[i]);
            if (m_afterLook)
                m_afterLook(i);
        }
        {
            const std::lock_guard lock(m_mutex);
            m_done += end - first;
        }
        m_doneChanged.notify_all();
        return true;
    }

    FolderLooks m_looks;
    const std::vector<std::string>& m_names;
    const size_t m_count;
    std::vector<FileStatus> m_statuses;
    std::function<void(size_t)> m_afterLook;
    std::atomic<size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    size_t m_done = 0;
    std::thread m_helper;
};

FileStatus fileStatus(const std::string& folder, const std::string& name)
{
    return FolderLooks(folder, -1).look(name);
}

std::vector<FileStatus> readFileStatuses(const std::string& folder,
                                         const std::vector<std::string>& names, size_t count,
                                         const KeepAlive& keepAlive)
{
    count = std::min(count, names.size());
    StatusLooks looks(folder, -1, names, count);
    if (count > 2 * kBatch)
        looks.startHelper();
    return std::move(looks.finish(keepAlive));
}

FileStatusesAhead::FileStatusesAhead() = default;

FileStatusesAhead::~FileStatusesAhead()
{
    stop();
}

void FileStatusesAhead::stop()
{
    m_looks.reset();
    m_watch.reset();
    m_position = {};
    m_names.clear();
    m_names.shrink_to_fit();
    m_stale.clear();
    m_folder.clear();
    m_outside = {};
    m_had = {};
    m_namesRead = false;
    m_namesReady.store(false, std::memory_order_relaxed);
    m_namesChanged = false;
}

void FileStatusesAhead::start(const std::string& folder, const std::vector<std::string>& names)
{
    stop();
    auto watch = std::make_unique<FolderWatch>(folder);
    if (!watch->watching())
        return;
    m_folder = folder;
    m_names = names;
    m_stale.assign(m_names.size(), false);
    m_watch = std::move(watch);
    m_looks = std::make_unique<StatusLooks>(m_folder, m_watch->folderHandle(), m_names,
                                            m_names.size());
    m_looks->setAfterLook(m_afterLook);
    m_looks->startHelper([this] {
        m_position.build(m_names);
        readNamesAhead();
        m_namesReady.store(true, std::memory_order_release);
    });
}

void FileStatusesAhead::readNamesAhead()
{
    m_had.assign(m_names.size(), 0);
    bool caseBlind = false;
    const bool read = readFolderNamesAt(
        m_watch->folderHandle(),
        [this](std::string_view name) {
            const size_t at = m_position.find(name);
            if (at == NamePositions::kNone)
                m_outside.emplace_back(name);
            else
                m_had[at] = 1;
        },
        caseBlind);
    // Where names differing in case name one file, a list's name may stand
    // for a folder's name spelt otherwise, and a name the selection repeats
    // is had at its first place only: such a folder is read when asked.
    m_namesRead = read && !caseBlind && !m_position.repeats();
}

bool FileStatusesAhead::takeChanges()
{
    std::vector<std::string> changed;
    if (!m_watch->takeChanges(changed)) {
        stop();
        return false;
    }
    m_namesChanged = m_namesChanged || !changed.empty();
    // A change stays marked until the file is looked at again.
    for (const std::string& name : changed) {
        const size_t found = m_position.find(name);
        if (found != NamePositions::kNone)
            m_stale[found] = true;
    }
    return true;
}

bool FileStatusesAhead::folderNamesNow(const std::string& folder,
                                       const std::vector<std::string>& names, size_t count,
                                       std::vector<std::string>& outside, std::vector<char>& had)
{
    // Never waits: names not read yet are read by the caller, as soon.
    if (!m_looks || folder != m_folder || !m_namesReady.load(std::memory_order_acquire))
        return false;
    if (!takeChanges() || !m_namesRead || m_namesChanged)
        return false;
    count = std::min(count, names.size());
    std::vector<char> listed(m_names.size(), 0);
    had.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const size_t at =
            i < m_names.size() && names[i] == m_names[i] ? i : m_position.find(names[i]);
        if (at == NamePositions::kNone)
            return false;
        had[i] = m_had[at];
        listed[at] = 1;
    }
    outside = m_outside;
    for (size_t at = 0; at < m_names.size(); ++at) {
        if (m_had[at] != 0 && listed[at] == 0)
            outside.push_back(m_names[at]);
    }
    return true;
}

void FileStatusesAhead::waitUntilRead()
{
    if (m_looks)
        m_looks->waitForHelper();
}

void FileStatusesAhead::setAfterLook(std::function<void(size_t)> afterLook)
{
    m_afterLook = std::move(afterLook);
}

std::vector<FileStatus> FileStatusesAhead::statusesNow(const std::string& folder,
                                                       const std::vector<std::string>& names,
                                                       size_t count, const KeepAlive& keepAlive)
{
    return answer(folder, names, count, keepAlive, false);
}

std::vector<FileStatus> FileStatusesAhead::takeStatuses(const std::string& folder,
                                                        const std::vector<std::string>& names,
                                                        size_t count, const KeepAlive& keepAlive)
{
    std::vector<FileStatus> statuses = answer(folder, names, count, keepAlive, true);
    stop();
    return statuses;
}

std::vector<FileStatus> FileStatusesAhead::answer(const std::string& folder,
                                                  const std::vector<std::string>& names,
                                                  size_t count, const KeepAlive& keepAlive,
                                                  bool handOver)
{
    count = std::min(count, names.size());
    if (!m_looks || folder != m_folder) {
        m_looksAtLastAnswer = count;
        return readFileStatuses(folder, names, count, keepAlive);
    }
    std::vector<FileStatus>& ahead = m_looks->finish(keepAlive);
    if (!m_position.built())
        m_position.build(m_names); // the helper thread could not be started
    // Only now the changes: a change made after a status was read shows here,
    // and one made after this is taken has its own look below or waits for the
    // next answer.
    if (!takeChanges()) {
        m_looksAtLastAnswer = count;
        return readFileStatuses(folder, names, count, keepAlive);
    }
    const bool sameOrder = count <= m_names.size()
        && std::equal(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(count),
                      m_names.begin());
    const auto positionOf = [&](size_t i) -> size_t {
        if (sameOrder)
            return i;
        const size_t found = m_position.find(names[i]);
        return found == NamePositions::kNone ? m_names.size() : found;
    };
    // The statuses read ahead are the answer itself where nothing asks again
    // (a fresh copy of a large list would cost as much as reading it).
    const bool handedOver = handOver && sameOrder && count == ahead.size();
    std::vector<FileStatus> statuses =
        handedOver ? std::move(ahead) : std::vector<FileStatus>(count);
    std::vector<size_t> again; // list positions to look at now
    for (size_t i = 0; i < count; ++i) {
        const size_t at = positionOf(i);
        if (at < m_names.size() && !m_stale[at]
            && (handedOver ? statuses[i] : ahead[at]).changesShowInFolder) {
            if (!handedOver)
                statuses[i] = ahead[at];
        } else {
            again.push_back(i);
        }
    }
    m_looksAtLastAnswer = again.size();
    if (!again.empty()) {
        std::vector<std::string> againNames;
        againNames.reserve(again.size());
        for (size_t i : again)
            againNames.push_back(names[i]);
        const std::vector<FileStatus> fresh =
            readFileStatuses(folder, againNames, againNames.size(), keepAlive);
        for (size_t k = 0; k < again.size(); ++k) {
            statuses[again[k]] = fresh[k];
            // Read after the changes were taken: good until the next change.
            const size_t at = positionOf(again[k]);
            if (!handedOver && at < m_names.size()) {
                ahead[at] = fresh[k];
                m_stale[at] = false;
            }
        }
    }
    return statuses;
}

} // namespace tarnvell::platform
