// The thumbnail window's store: the files wanted now are made, on two threads,
// and no others; what it keeps stays within its budget, the longest unused
// going first.
#include "list/ThumbnailStore.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using tarnvell::list::ThumbnailStore;
using tarnvell::platform::Thumbnail;

// A maker that holds every call at a gate until the test opens it, and notes
// what it was asked for.
class GatedMaker {
public:
    Thumbnail make(const std::string& path, int edge)
    {
        std::unique_lock lock(m_mutex);
        asked.insert(path);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        --m_waiting;
        if (path.ends_with(".txt"))
            return {QImage(), "TXT"};
        QImage image(2 * edge, edge, QImage::Format_RGB32); // wider than the edge
        image.fill(Qt::darkGreen);
        return {image, "PNG"};
    }
    void waitForCallers(int count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waiting == count; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    std::set<std::string> askedSoFar()
    {
        std::lock_guard lock(m_mutex);
        return asked;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_open = false;
    std::set<std::string> asked;
};

void waitForMade(ThumbnailStore& store, size_t count)
{
    QSignalSpy spy(&store, &ThumbnailStore::made);
    while (store.cachedCount() < count)
        ASSERT_TRUE(spy.wait(10000)) << "made " << store.cachedCount() << " of " << count;
}

TEST(ThumbnailStore, MakesWhatIsWantedNowOnTwoThreadsAndForgetsOlderWishes)
{
    GatedMaker maker;
    ThumbnailStore store(ThumbnailStore::kDefaultBudget,
                         [&](const std::string& path, int edge) { return maker.make(path, edge); });
    store.setEdge(100);
    store.want({"/a/1.png", "/a/2.png", "/a/3.png", "/a/4.png", "/a/5.png", "/a/6.png"});
    // Both threads take the first two wishes and wait at the gate.
    maker.waitForCallers(2);
    EXPECT_EQ(maker.askedSoFar(), (std::set<std::string>{"/a/1.png", "/a/2.png"}));
    // The user scrolled on: 3, 4 and 5 are no longer on screen.
    store.want({"/a/6.png", "/a/7.txt", "/a/1.png"});
    EXPECT_EQ(store.pendingCount(), 4u); // 1 and 2 being made, 6 and 7 waiting
    maker.open();
    waitForMade(store, 4);

    EXPECT_EQ(maker.askedSoFar(),
              (std::set<std::string>{"/a/1.png", "/a/2.png", "/a/6.png", "/a/7.txt"}));
    const ThumbnailStore::Entry* picture = store.find("/a/6.png");
    ASSERT_NE(picture, nullptr);
    // Fitted to the edge, ready to draw.
    EXPECT_EQ(picture->image.size(), QSize(100, 50));
    EXPECT_EQ(picture->typeLabel, "PNG");
    const ThumbnailStore::Entry* plain = store.find("/a/7.txt");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->image.isNull());
    EXPECT_EQ(plain->typeLabel, "TXT");
    EXPECT_EQ(store.find("/a/3.png"), nullptr);
    EXPECT_EQ(store.pendingCount(), 0u);
    // Made once: wanting them again costs nothing.
    store.want({"/a/6.png", "/a/7.txt"});
    EXPECT_EQ(store.pendingCount(), 0u);
}

TEST(ThumbnailStore, KeepsWithinItsBudgetDroppingTheLongestUnused)
{
    // Room for three 64 x 32 pictures.
    const size_t one = 64 * 32 * 4 + 3 + 128;
    ThumbnailStore store(3 * one, [](const std::string&, int edge) {
        QImage image(2 * edge, edge, QImage::Format_RGB32);
        image.fill(Qt::red);
        return Thumbnail{image, "PNG"};
    });
    store.setEdge(64);
    store.want({"/p/1", "/p/2", "/p/3"});
    waitForMade(store, 3);
    // 3 and then 1 drawn again just now; 2 is the longest unused.
    ASSERT_NE(store.find("/p/3"), nullptr);
    ASSERT_NE(store.find("/p/1"), nullptr);
    QSignalSpy made(&store, &ThumbnailStore::made);
    store.want({"/p/4"});
    ASSERT_TRUE(made.wait(10000));
    EXPECT_EQ(store.cachedCount(), 3u);
    EXPECT_LE(store.cachedBytes(), store.budgetBytes());
    EXPECT_EQ(store.find("/p/2"), nullptr);
    EXPECT_NE(store.find("/p/1"), nullptr);
    EXPECT_NE(store.find("/p/4"), nullptr);

    // Another edge (the window moved to a scaled screen): all made anew.
    store.setEdge(128);
    EXPECT_EQ(store.cachedCount(), 0u);
    store.want({"/p/1"});
    waitForMade(store, 1);
    EXPECT_EQ(store.find("/p/1")->image.size(), QSize(128, 64));
}

} // namespace
