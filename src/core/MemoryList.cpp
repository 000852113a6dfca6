/*
 * Keeps a list of names in a vector, with a sorted flag and a selected index beside it. While the
 * flag is on, add finds its place by binary search, which counts on the order that sortCaseBlind
 * set up when the flag went on. Both compare the same kind of collation key, so they agree on what
 * is equal.
 */
#include "core/MemoryList.h"

#include "platform/Collation.h"
#include "platform/Error.h"

#include <QCollatorSortKey>

#include <algorithm>
#include <numeric>

namespace tarnvell::core {

std::string MemoryList::item(int index) const
{
    checkIndex(index);
    return m_items[static_cast<size_t>(index)];
}

void MemoryList::setItem(int index, const std::string& name)
{
    checkIndex(index);
    m_items[static_cast<size_t>(index)] = name;
}

void MemoryList::add(const std::string& name)
{
    if (!m_sorted) {
        m_items.push_back(name);
        return;
    }
    const size_t at = sortedInsertPosition(m_items, name);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), name);
}

void MemoryList::remove(int index)
{
    checkIndex(index);
    m_items.erase(m_items.begin() + index);
    // The index is pulled back only when it falls past the end: with three entries and 2 selected,
    // a removal gives 1, and removing the sole entry gives -1.
    if (m_selected >= count())
        m_selected = count() - 1;
}

void MemoryList::clear()
{
    m_items.clear();
    m_selected = -1;
}

void MemoryList::setSorted(bool on)
{
    if (on == m_sorted)
        return;
    m_sorted = on;
    if (on)
        sortCaseBlind(m_items);
}

void MemoryList::checkIndex(int index) const
{
    if (index < 0 || index >= count())
        throw platform::ListIndexError("リストのインデックスが範囲を超えています ("
                                       + std::to_string(index) + ")");
}

size_t sortedInsertPosition(const std::vector<std::string>& items, const std::string& name)
{
    const QCollatorSortKey key = platform::collationKey(name, false);
    size_t low = 0;
    size_t high = items.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        // Going right on equal puts a new "b" in a, B, b, c at position 3, behind both equals.
        if (platform::collationKey(items[mid], false).compare(key) <= 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void sortCaseBlind(std::vector<std::string>& items)
{
    // One key per entry is made up front, so the sort does not build keys in each comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(items.size());
    for (const std::string& item : items)
        keys.push_back(platform::collationKey(item, false));
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::string> sortedItems;
    sortedItems.reserve(items.size());
    // order holds each index once, so no string is moved from twice.
    for (size_t i : order)
        sortedItems.push_back(std::move(items[i]));
    items = std::move(sortedItems);
}

} // namespace tarnvell::core
