#include "list/SortOrders.h"

#include "core/HelpContexts.h"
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

std::vector<int> collationRanks(const std::vector<std::string>& texts, bool caseSensitive)
{
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const std::string& text : texts)
        keys.push_back(platform::collationKey(text, caseSensitive));
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
    });
    std::vector<int> ranks(texts.size());
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        const auto here = static_cast<size_t>(order[i]);
        if (i > 0 && keys[static_cast<size_t>(order[i - 1])].compare(keys[here]) != 0)
            ++rank;
        ranks[here] = rank;
    }
    return ranks;
}

std::vector<int> exchangeSortOrder(const std::vector<int>& ranks, bool descending,
                                   std::vector<int>* keySlots)
{
    // The plain exchange sort with the entry of position i held aside during the
    // inner loop, run on ranks: each comparison of two keys has the sign of the
    // locale comparison of their texts, but costs one integer compare.
    const size_t n = ranks.size();
    std::vector<int> keyRank(ranks);
    if (descending) {
        for (int& rank : keyRank)
            rank = -rank;
    }
    std::vector<int> keyOrigin(n);
    std::vector<int> nameOrigin(n);
    std::iota(keyOrigin.begin(), keyOrigin.end(), 0);
    std::iota(nameOrigin.begin(), nameOrigin.end(), 0);
    for (size_t i = 0; i < n; ++i) {
        int heldRank = keyRank[i];
        int heldKey = keyOrigin[i];
        int heldName = nameOrigin[i];
        for (size_t j = i + 1; j < n; ++j) {
            if (heldRank > keyRank[j]) {
                std::swap(heldRank, keyRank[j]);
                std::swap(heldKey, keyOrigin[j]);
                std::swap(heldName, nameOrigin[j]);
            }
        }
        nameOrigin[i] = heldName;
    }
    if (keySlots)
        *keySlots = std::move(keyOrigin);
    return nameOrigin;
}

void SortOrders::orderChosen(int itemIndex)
{
    m_view.workingList().setSorted(false);
    m_view.keyList().clear();
    m_state.SortMode = itemIndex;
    ApplySortOrder();
    m_view.setHelpContext(core::HelpSortOrder);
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
    for (int i = 0; i < count; ++i)
        result.push_back(m_view.workingList().item(i));
    return result;
}

void SortOrders::SortNameDesc()
{
    core::WorkingList& keys = m_view.keyList();
    keys.clear();
    const std::vector<std::string> entries = names(entryCount());
    std::vector<int> keySlots;
    const std::vector<int> order =
        exchangeSortOrder(collationRanks(entries, true), true, &keySlots);
    // The key list starts as a copy of the names and ends holding what the
    // exchanges left in it.
    for (int slot : keySlots)
        keys.add(entries[static_cast<size_t>(slot)]);
    core::WorkingList& list = m_view.workingList();
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] != static_cast<int>(i))
            list.setItem(static_cast<int>(i), entries[static_cast<size_t>(order[i])]);
    }
}

void SortOrders::MakeSizeKeys()
{
    // The whole size counts, so a file of 4 GiB or more sorts by its real size.
    // Keys are as wide as the widest among them (at least 10 characters), so the
    // locale comparison of two key texts is the comparison of their numbers.
    const int count = entryCount();
    std::vector<int64_t> units;
    units.reserve(static_cast<size_t>(count));
    const auto addKeys = [&] {
        int width = kKeyWidth;
        for (int64_t value : units)
            width = std::max(width, digitsOf(value));
        for (int64_t value : units)
            m_view.keyList().add(keyText(value, width));
    };
    for (int i = 0; i < count; ++i) {
        try {
            units.push_back(
                platform::FileSize(m_state.SourceFolder + m_view.workingList().item(i)) / 4);
        } catch (...) {
            addKeys();
            throw;
        }
    }
    addKeys();
}

void SortOrders::MakeDateKeys()
{
    const int count = entryCount();
    for (int i = 0; i < count; ++i) {
        const int32_t packed = platform::FileAge(m_state.SourceFolder + m_view.workingList().item(i));
        m_view.keyList().add(keyText(dateKeyValue(packed)));
    }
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
    for (int i = 0; i < count; ++i)
        keyTexts.push_back(keys.item(i));

    std::vector<int> keySlots;
    const std::vector<int> order =
        exchangeSortOrder(collationRanks(keyTexts, true), descending, &keySlots);
    core::WorkingList& list = m_view.workingList();
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] != static_cast<int>(i))
            list.setItem(static_cast<int>(i), entries[static_cast<size_t>(order[i])]);
        if (keySlots[i] != static_cast<int>(i))
            keys.setItem(static_cast<int>(i), keyTexts[static_cast<size_t>(keySlots[i])]);
    }
}

} // namespace tarnvell::list
