/*
 * Keeps ready-to-draw thumbnails in memory within a byte budget and has missing ones made on
 * background threads. want() leaves a list of paths under the mutex, work() takes them one by one
 * and makes each picture without the lock, then queues arrive() onto the store's own thread, which
 * caches the entry and emits made(). The cache, the use order and the byte count have no lock, so
 * find(), want(), clear() and setEdge() belong on that thread.
 */
#include "list/ThumbnailStore.h"

#include "platform/TwoThreads.h"

#include <QMetaObject>

#include <algorithm>
#include <system_error>

namespace tarnvell::list {

namespace {

constexpr int kThreads = 2;

// Ready to be drawn as it is: no larger than the edge, in the format the
// painter draws without converting.
ThumbnailStore::Entry drawable(platform::Thumbnail made, int edge)
{
    ThumbnailStore::Entry entry{std::move(made.image), std::move(made.typeLabel)};
    // A null image passes through and is cached like any other, so want() does not ask for that
    // path again.
    if (entry.image.isNull())
        return entry;
    // Only shrinks: with an edge of 200, 400 x 300 becomes 200 x 150, while 100 x 80 stays.
    if (entry.image.width() > edge || entry.image.height() > edge)
        entry.image = entry.image.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QImage::Format format =
        entry.image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (entry.image.format() != format)
        entry.image = entry.image.convertToFormat(format);
    return entry;
}

// The cost counted against the budget: a 256 x 256 image at 4 bytes a pixel is 262144, plus the
// label's size and a flat 128.
size_t bytesOf(const ThumbnailStore::Entry& entry)
{
    return static_cast<size_t>(entry.image.sizeInBytes()) + entry.typeLabel.size() + 128;
}

} // namespace

ThumbnailStore::ThumbnailStore(size_t budgetBytes, Maker maker, QObject* parent)
    : QObject(parent), m_budget(budgetBytes), m_maker(std::move(maker))
{
    if (!m_maker)
        m_maker = [](const std::string& path, int edge) {
            return platform::makeThumbnail(path, edge);
        };
}

ThumbnailStore::~ThumbnailStore()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, so a thread about to wait cannot miss it; the lock must be released
        // before the joins, as work() needs it to return.
        m_stopping = true;
        m_wanted.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void ThumbnailStore::setEdge(int devicePixels)
{
    if (devicePixels == m_edge || devicePixels <= 0)
        return;
    // Must come before clear(), which hands the new edge to the threads.
    m_edge = devicePixels;
    clear();
}

void ThumbnailStore::clear()
{
    m_cache.clear();
    m_uses.clear();
    m_bytes = 0;
    std::lock_guard lock(m_mutex);
    m_wanted.clear();
    m_wantedEdge = m_edge;
    // Marks pictures still being made or already queued as stale; arrive() drops them by this
    // number.
    ++m_generation;
}

const ThumbnailStore::Entry* ThumbnailStore::find(const std::string& path)
{
    const auto found = m_cache.find(path);
    if (found == m_cache.end())
        return nullptr;
    // Moves the entry to the front of the use order; splice keeps the stored iterator valid.
    m_uses.splice(m_uses.begin(), m_uses, found->second.use);
    return &found->second.entry;
}

void ThumbnailStore::want(const std::vector<std::string>& paths)
{
    std::vector<std::string> wanted;
    wanted.reserve(paths.size());
    // Most wanted last: the threads take from the back.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path)
        if (m_cache.find(*path) == m_cache.end())
            wanted.push_back(*path);
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(wanted, [this](const std::string& path) {
            return std::find(m_inProgress.begin(), m_inProgress.end(), path) != m_inProgress.end();
        });
        // Replaces the earlier wishes, so a path absent from the newest call is not made unless a
        // thread already has it.
        m_wanted = std::move(wanted);
        m_wantedEdge = m_edge;
        if (m_wanted.empty())
            return;
        // Started at the first wish: a window never opened costs no thread.
        try {
            while (m_threads.size() < kThreads)
                m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // One running thread is enough to go on; a later call tries again for the second.
            if (m_threads.empty())
                return;
        }
    }
    m_wake.notify_all();
}

size_t ThumbnailStore::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    // A finished picture whose arrive() is still queued is no longer counted.
    return m_wanted.size() + m_inProgress.size();
}

void ThumbnailStore::work()
{
    // Scrolling and dragging never wait for a thumbnail, also on a busy machine.
    platform::giveWayToTheWindow();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_wanted.empty(); });
        if (m_stopping)
            return;
        std::string path = std::move(m_wanted.back());
        m_wanted.pop_back();
        const int edge = m_wantedEdge;
        const uint64_t generation = m_generation;
        m_inProgress.push_back(path);
        lock.unlock();
        Entry entry = drawable(m_maker(path, edge), edge);
        lock.lock();
        m_inProgress.erase(std::find(m_inProgress.begin(), m_inProgress.end(), path));
        if (m_stopping)
            return;
        // Queued with the store as context, so arrive() runs on its thread and is discarded if the
        // store is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, path = std::move(path), edge, generation, entry = std::move(entry)]() mutable {
                arrive(path, edge, generation, std::move(entry));
            },
            Qt::QueuedConnection);
    }
}

void ThumbnailStore::arrive(const std::string& path, int edge, uint64_t generation, Entry entry)
{
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return;
    }
    // Adding a cached path twice would count its bytes and list its use without a second cache
    // entry.
    if (edge != m_edge || m_cache.find(path) != m_cache.end())
        return;
    const size_t bytes = bytesOf(entry);
    m_uses.push_front(path);
    m_cache.emplace(path, Cached{std::move(entry), m_uses.begin(), bytes});
    m_bytes += bytes;
    // The newest entry stays even when it alone exceeds the budget.
    while (m_bytes > m_budget && m_cache.size() > 1)
        dropOldest();
    emit made();
}

void ThumbnailStore::dropOldest()
{
    // The use order's last path is the lookup key, so it is popped only after the cache entry is
    // gone.
    const auto found = m_cache.find(m_uses.back());
    m_bytes -= found->second.bytes;
    m_cache.erase(found);
    m_uses.pop_back();
}

} // namespace tarnvell::list
