#pragma once

#include "platform/pictures/Thumbnails.h"

#include <QImage>
#include <QObject>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tarnvell::list {

// The thumbnails the thumbnail window draws: made on two threads of their own
// from the paths the window wants now (the tiles on screen first), and kept in
// a cache of bounded size that drops the thumbnails used longest ago. The
// window's thread never waits: it asks for what it wants and draws what is
// there; a thumbnail made meanwhile is announced by made().
//
// All members are called on the thread that made the store.
class ThumbnailStore : public QObject {
    Q_OBJECT
public:
    using Maker = std::function<platform::Thumbnail(const std::string& path, int edgePixels)>;
    // What a tile draws: the picture (null for a plain tile) and the file's type.
    struct Entry {
        QImage image;
        std::string typeLabel;
    };

    // At most `budgetBytes` of pictures are kept; the thumbnails are made by
    // `maker` (the platform's, unless a test or benchmark says otherwise).
    explicit ThumbnailStore(size_t budgetBytes = kDefaultBudget, Maker maker = {},
                            QObject* parent = nullptr);
    // Waits for the thumbnails being made at that moment; the others are not made.
    ~ThumbnailStore() override;
    ThumbnailStore(const ThumbnailStore&) = delete;
    ThumbnailStore& operator=(const ThumbnailStore&) = delete;

    // 40 MB: three screens of 256-pixel thumbnails on a large monitor.
    static constexpr size_t kDefaultBudget = size_t{40} << 20;

    // The edge in device pixels the thumbnails fit; another edge drops them all.
    void setEdge(int devicePixels);
    int edge() const { return m_edge; }

    // The thumbnail of the file, when made; marks it as just used. Null when
    // not (yet) made.
    const Entry* find(const std::string& path);
    // The files wanted now, most wanted first. Replaces the wishes before:
    // files not started yet and no longer named are not made. Files already
    // made are passed over.
    void want(const std::vector<std::string>& paths);
    // Drops every thumbnail (the files behind the names may have changed) and
    // every wish.
    void clear();

    size_t cachedCount() const { return m_cache.size(); }
    size_t cachedBytes() const { return m_bytes; }
    size_t budgetBytes() const { return m_budget; }
    // Files wanted and not yet made or being made.
    size_t pendingCount() const;

signals:
    // Another thumbnail is now in the cache.
    void made();

private:
    struct Cached {
        Entry entry;
        std::list<std::string>::iterator use;
        size_t bytes = 0;
    };
    void work();
    void arrive(const std::string& path, int edge, uint64_t generation, Entry entry);
    void dropOldest();

    size_t m_budget;
    Maker m_maker;
    int m_edge = 128;

    // The cache, on the window's thread only: most recently used first.
    std::unordered_map<std::string, Cached> m_cache;
    std::list<std::string> m_uses;
    size_t m_bytes = 0;

    // Shared with the two threads.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::string> m_wanted; // most wanted last, so the next one pops off the back
    std::vector<std::string> m_inProgress;
    int m_wantedEdge = 128;
    uint64_t m_generation = 0; // counts clear() and setEdge(): older results are dropped
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace tarnvell::list
