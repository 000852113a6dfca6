#include "list/SortOrders.h"

#include "core/HelpContexts.h"
#include "list/ShootingTimeKeys.h"
#include "platform/Collation.h"
#include "platform/DosDateTime.h"
#include "platform/FileSize.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

namespace tarnvell::list {

namespace {

constexpr int kKeyWidth = 10;

int digitsOf(int64_t value)
{
    return static_cast<int>(std::to_string(value).size());
}

} // namespace

std::string keyText(int64_t value, int width)
{
    const std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) >= width)
        return digits;
    return std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
}

int64_t dateKeyValue(int32_t packed)
{
    if (packed == -1)
        return -1;
    return static_cast<int64_t>(static_cast<uint32_t>(packed));
}

namespace {

// Texts of one length made only of the digits 0-9: the locale comparison orders
// them like the numbers they spell, which is the order of their bytes.
bool allDigitsOfOneLength(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts) {
        if (text.size() != texts.front().size())
            return false;
        for (char c : text) {
            if (c < '0' || c > '9')
                return false;
        }
    }
    return true;
}

// Equal ranks for equal elements, numbered in the order of less.
template <class Less>
std::vector<int> ranksBy(size_t count, Less less, const platform::KeepAlive& keepAlive)
{
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    platform::SortTicker ticker(keepAlive);
    std::sort(order.begin(), order.end(), ticker.counting(less));
    std::vector<int> ranks(count);
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && less(order[i - 1], order[i]))
            ++rank;
        ranks[static_cast<size_t>(order[i])] = rank;
    }
    return ranks;
}

} // namespace

std::vector<int> collationRanks(const std::vector<std::string>& texts, bool caseSensitive,
                                const platform::KeepAlive& keepAlive)
{
    if (!texts.empty() && allDigitsOfOneLength(texts)) {
        // Size and date keys: no collation key needed.
        return ranksBy(
            texts.size(),
            [&](int a, int b) {
                return texts[static_cast<size_t>(a)] < texts[static_cast<size_t>(b)];
            },
            keepAlive);
    }
    const std::vector<QCollatorSortKey> keys =
        platform::collationKeys(texts, caseSensitive, keepAlive);
    return ranksBy(
        texts.size(),
        [&](int a, int b) {
            return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
        },
        keepAlive);
}

namespace {

// Counts over positions 0..size-1 with prefix sums and the search for the k-th
// counted position, each in O(log size). reset() keeps the storage, so one
// tree serves many small groups without allocating.
class Fenwick {
public:
    void reset(size_t size, bool allCounted)
    {
        m_tree.assign(size + 1, 0);
        if (allCounted) {
            // Node i covers the lowest set bit of i positions.
            for (size_t i = 1; i <= size; ++i)
                m_tree[i] = static_cast<int>(i & (~i + 1));
        }
        m_top = 1;
        while (m_top * 2 <= size)
            m_top *= 2;
    }
    void add(size_t position, int amount)
    {
        for (size_t i = position + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += amount;
    }
    // The count over positions 0..end-1.
    int prefix(size_t end) const
    {
        int sum = 0;
        for (size_t i = end; i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }
    // The position of the k-th counted one (k from 0), all counts being 0 or 1.
    size_t kth(int k) const
    {
        size_t position = 0;
        for (size_t step = m_top; step > 0; step /= 2) {
            if (position + step < m_tree.size() && m_tree[position + step] <= k) {
                position += step;
                k -= m_tree[position];
            }
        }
        return position;
    }

private:
    std::vector<int> m_tree;
    size_t m_top = 1;
};

} // namespace

std::vector<int> exchangeSortOrder(const std::vector<int>& ranks, bool descending,
                                   std::vector<int>* keySlots)
{
    // The exchange sort leaves the entries by key; only the order inside a group
    // of equal keys depends on where the entries stood. That order is a queue:
    // walking the list in its original order, the group's entries join at the
    // back, and every key that sorts before the group's, met while the queue
    // holds someone, sends the front entry to the back; the queue at the end is
    // the group's order. Between two entries of the group only the number of
    // such keys counts (one pass with a Fenwick tree over the keys gives it).
    // The queue is kept as a ring in a growing array, a join going in just
    // before the front, so each entry's place in the final ring follows from its
    // insertion index, resolved offline from the last join back.
    //
    // What the key list holds afterwards: slot i has a key equal to the greatest
    // (descending: least) of keys 0..i, and it is the entry at the back of that
    // group's queue once the walk has passed position i.
    const size_t n = ranks.size();
    // Keys turned so that "sorts before" is "smaller", 0..groups-1.
    std::vector<int> key(ranks);
    int groups = 0;
    for (int rank : key)
        groups = std::max(groups, rank + 1);
    if (descending) {
        for (int& k : key)
            k = groups - 1 - k;
    }
    const auto groupCount = static_cast<size_t>(groups);
    const auto group = [&](size_t p) { return static_cast<size_t>(key[p]); };

    // The members of each group, ascending, in one array: group g at
    // start[g] .. start[g + 1] - 1.
    std::vector<int> start(groupCount + 1, 0);
    for (size_t p = 0; p < n; ++p)
        ++start[group(p) + 1];
    for (size_t g = 0; g < groupCount; ++g)
        start[g + 1] += start[g];
    std::vector<int> member(n);
    {
        std::vector<int> next(start.begin(), start.end() - 1);
        for (size_t p = 0; p < n; ++p)
            member[static_cast<size_t>(next[group(p)]++)] = static_cast<int>(p);
    }
    // before[p]: how many entries ahead of p have a key that sorts before p's.
    std::vector<int> before(n);
    Fenwick tree;
    tree.reset(groupCount, false);
    for (size_t p = 0; p < n; ++p) {
        before[p] = tree.prefix(group(p));
        tree.add(group(p), 1);
    }

    // slot[start[g] + t]: the ring slot where the group's t-th member ends;
    // atSlot[start[g] + s]: the member in ring slot s.
    std::vector<int> slot(n);
    std::vector<int> atSlot(n);
    std::vector<int> order;
    order.reserve(n);
    std::vector<size_t> insertAt;
    for (size_t g = 0; g < groupCount; ++g) {
        const auto first = static_cast<size_t>(start[g]);
        const size_t m = static_cast<size_t>(start[g + 1]) - first;
        if (m == 1) {
            slot[first] = 0;
            atSlot[first] = member[first];
            order.push_back(member[first]);
            continue;
        }
        insertAt.resize(m);
        size_t front = 0;
        for (size_t t = 0; t < m; ++t) {
            insertAt[t] = front;
            const size_t size = t + 1;
            // After the last member: every earlier-sorting key to the end.
            const int next =
                t + 1 < m ? before[static_cast<size_t>(member[first + t + 1])] : start[g];
            const auto rotations =
                static_cast<size_t>(next - before[static_cast<size_t>(member[first + t])]);
            front = (front + 1 + rotations % size) % size;
        }
        tree.reset(m, true);
        for (size_t t = m; t-- > 0;) {
            const size_t s = tree.kth(static_cast<int>(insertAt[t]));
            slot[first + t] = static_cast<int>(s);
            atSlot[first + s] = member[first + t];
            tree.add(s, -1);
        }
        for (size_t k = 0; k < m; ++k)
            order.push_back(atSlot[first + (front + k) % m]);
    }

    if (keySlots) {
        keySlots->assign(n, 0);
        // Walk the list once; the greatest key so far names the group whose queue
        // is replayed (joins and rotations as above) to read its back entry.
        size_t p = 0;
        while (p < n) {
            // p is its group's first entry: no greater key came before it.
            const size_t g = group(p);
            const auto first = static_cast<size_t>(start[g]);
            tree.reset(static_cast<size_t>(start[g + 1]) - first, false);
            size_t joined = 0;
            size_t front = 0;
            for (; p < n && group(p) <= g; ++p) {
                if (group(p) == g) {
                    tree.add(static_cast<size_t>(slot[first + joined]), 1);
                    ++joined;
                }
                front = (front + 1) % joined;
                const size_t back = (front + joined - 1) % joined;
                (*keySlots)[p] = atSlot[first + tree.kth(static_cast<int>(back))];
            }
        }
    }
    return order;
}

void SortOrders::orderChosen(int itemIndex)
{
    m_view.workingList().setSorted(false);
    m_view.keyList().clear();
    m_state.SortMode = itemIndex;
    ApplySortOrder();
    m_view.setHelpContext(core::HelpSortOrder);
}

void SortOrders::applyShownOrder()
{
    if (m_state.SortMode < 2 || m_state.SortMode > 6)
        return;
    m_view.workingList().setSorted(false);
    m_view.keyList().clear();
    ApplySortOrder();
}

void SortOrders::ApplySortOrder()
{
    switch (m_state.SortMode) {
    case 0:
        m_view.workingList().setSorted(false);
        break;
    case 1:
        m_view.workingList().setSorted(true);
        break;
    case 2:
        SortNameDesc();
        break;
    case 3:
        MakeSizeKeys();
        SortByKeysAsc();
        break;
    case 4:
        MakeSizeKeys();
        SortByKeysDesc();
        break;
    case 5:
        MakeDateKeys();
        SortByKeysAsc();
        break;
    case 6:
        MakeDateKeys();
        SortByKeysDesc();
        break;
    default:
        break;
    }
}

int SortOrders::entryCount()
{
    // FileCount is the list's length; should they ever disagree, no position past
    // the list's end is touched.
    return std::clamp(m_state.FileCount, 0, m_view.workingList().count());
}

std::vector<std::string> SortOrders::names(int count)
{
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(count));
    const std::vector<std::string>& items = m_view.workingList().items();
    result.assign(items.begin(), items.begin() + count);
    return result;
}

void SortOrders::SortNameDesc()
{
    core::WorkingList& keys = m_view.keyList();
    keys.clear();
    const std::vector<std::string> entries = names(entryCount());
    std::vector<int> keySlots;
    const std::vector<int> order =
        exchangeSortOrder(collationRanks(entries, true, m_keepAlive), true, &keySlots);
    // The key list starts as a copy of the names and ends holding what the
    // exchanges left in it.
    std::vector<std::string> keyTexts;
    keyTexts.reserve(keySlots.size());
    for (int slot : keySlots)
        keyTexts.push_back(entries[static_cast<size_t>(slot)]);
    keys.addAll(std::move(keyTexts));
    writeOrder(order, entries);
}

void SortOrders::writeOrder(const std::vector<int>& order, const std::vector<std::string>& entries)
{
    // The whole list is written at once, so its view is reset once rather than
    // told of every moved entry.
    core::WorkingList& list = m_view.workingList();
    std::vector<std::string> written = list.items();
    bool moved = false;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] != static_cast<int>(i)) {
            written[i] = entries[static_cast<size_t>(order[i])];
            moved = true;
        }
    }
    if (moved)
        list.replaceAll(std::move(written));
}

void SortOrders::MakeSizeKeys()
{
    // The whole size counts, so a file of 4 GiB or more sorts by its real size.
    // Keys are as wide as the widest among them (at least 10 characters), so the
    // locale comparison of two key texts is the comparison of their numbers.
    const std::vector<platform::FileStatus> statuses = fileStatuses();
    std::vector<int64_t> units;
    units.reserve(statuses.size());
    const auto addKeys = [&] {
        int width = kKeyWidth;
        for (int64_t value : units)
            width = std::max(width, digitsOf(value));
        std::vector<std::string> texts;
        texts.reserve(units.size());
        for (int64_t value : units)
            texts.push_back(keyText(value, width));
        m_view.keyList().addAll(std::move(texts));
    };
    for (const platform::FileStatus& status : statuses) {
        try {
            units.push_back(platform::FileSizeOf(status) / 4);
        } catch (...) {
            // The keys made before the failing entry stay in the key list.
            addKeys();
            throw;
        }
    }
    addKeys();
}

void SortOrders::MakeDateKeys()
{
    if (m_state.DateOrderByShootingTime) {
        // Reading these keys fails for no file.
        m_view.keyList().addAll(
            shootingTimeKeys(m_state.SourceFolder, names(entryCount()), m_keepAlive));
        return;
    }
    const std::vector<platform::FileStatus> statuses = fileStatuses();
    std::vector<std::string> texts;
    texts.reserve(statuses.size());
    for (const platform::FileStatus& status : statuses)
        texts.push_back(keyText(dateKeyValue(platform::FileAgeOf(status))));
    m_view.keyList().addAll(std::move(texts));
}

std::vector<platform::FileStatus> SortOrders::fileStatuses()
{
    // Every entry's status as a look at SourceFolder + name now gives it, in
    // list order; the keys are made from them in that order, so the first
    // entry that fails is the one that fails.
    return m_view.fileStatuses(m_state.SourceFolder, m_view.workingList().items(),
                               static_cast<size_t>(entryCount()));
}

void SortOrders::SortByKeysAsc()
{
    sortByKeys(false);
}

void SortOrders::SortByKeysDesc()
{
    sortByKeys(true);
}

void SortOrders::sortByKeys(bool descending)
{
    core::WorkingList& keys = m_view.keyList();
    const int count = std::min(entryCount(), keys.count());
    const std::vector<std::string> entries = names(count);
    std::vector<std::string> keyTexts;
    keyTexts.reserve(static_cast<size_t>(count));
    keyTexts.assign(keys.items().begin(), keys.items().begin() + count);

    std::vector<int> keySlots;
    const std::vector<int> order =
        exchangeSortOrder(collationRanks(keyTexts, true, m_keepAlive), descending, &keySlots);
    writeOrder(order, entries);
    std::vector<std::string> writtenKeys = keys.items();
    bool moved = false;
    for (size_t i = 0; i < keySlots.size(); ++i) {
        if (keySlots[i] != static_cast<int>(i)) {
            writtenKeys[i] = keyTexts[static_cast<size_t>(keySlots[i])];
            moved = true;
        }
    }
    if (moved)
        keys.replaceAll(std::move(writtenKeys));
}

} // namespace tarnvell::list
