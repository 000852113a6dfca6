/*
 * Keeps a list of names as byte strings and serves them to Qt views as a flat list model that
 * carries its own selection. While sorting is on, m_keys holds a collation key for each entry at
 * the same position, so changes to m_items are matched in m_keys. Sorting decides where added
 * entries go; it does not promise that the present order is sorted, since setItem, replaceAll and
 * permute put entries where the caller says. Keys for bulk work are computed before the model is
 * touched, and a model reset drops the selection, so addAll and replaceAll note it first and set
 * it again afterwards.
 */
#include "core/WorkingList.h"

#include "platform/Collation.h"
#include "platform/Error.h"

#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <numeric>

namespace tarnvell::core {

namespace {

// The flag must match the one given to collationKeys elsewhere here, because single keys and bulk
// keys are compared with each other.
QCollatorSortKey caseBlindKey(const std::string& name)
{
    return platform::collationKey(name, false);
}

// Many collation keys are small separate allocations; once they are dropped the
// allocator would keep their pages, so a large list hands them back at once.
// Freeing and handing back 100,000 keys takes a while: the window gets its
// events between the two.
void releaseKeys(std::vector<QCollatorSortKey>& keys, const platform::KeepAlive& keepAlive)
{
    const size_t dropped = keys.size();
    // Swapping with a temporary frees the storage at the end of this statement; clear() would keep
    // the vector's capacity.
    std::vector<QCollatorSortKey>().swap(keys);
    if (dropped >= 10000) {
        if (keepAlive)
            keepAlive();
        malloc_trim(0);
        if (keepAlive)
            keepAlive();
    }
}

} // namespace

WorkingList::WorkingList(QObject* parent) : QAbstractListModel(parent), m_selection(this) {}

// Guards the calls that take a position. Valid positions are 0 to count() - 1, so an empty list
// refuses every index.
void WorkingList::checkIndex(int index) const
{
    if (index < 0 || index >= count())
        throw platform::ListIndexError("リストのインデックスが範囲を超えています ("
                                       + std::to_string(index) + ")");
}

std::string WorkingList::item(int index) const
{
    checkIndex(index);
    return m_items[static_cast<size_t>(index)];
}

void WorkingList::setItem(int index, const std::string& name)
{
    checkIndex(index);
    const auto at = static_cast<size_t>(index);
    m_items[at] = name;
    // The key follows the new name although the entry stays put, so the keys may now be out of
    // order; addAll checks for that.
    if (m_sorted)
        m_keys[at] = caseBlindKey(name);
    const QModelIndex changed = QAbstractListModel::index(index);
    emit dataChanged(changed, changed, {Qt::DisplayRole});
}

void WorkingList::add(const std::string& name)
{
    if (!m_sorted) {
        beginInsertRows({}, count(), count());
        m_items.push_back(name);
        endInsertRows();
        return;
    }
    insertSorted(name, caseBlindKey(name));
}

// Expects a key made from this same name. With keys a, b, b a new b gets position 3, so equal
// names stay in the order they were added.
void WorkingList::insertSorted(const std::string& name, QCollatorSortKey key)
{
    // After every entry that sorts before it or equal to it.
    const auto place = std::upper_bound(
        m_keys.begin(), m_keys.end(), key,
        [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
    // The position is taken as a number first, because inserting into m_keys invalidates the
    // iterator and m_items needs the same place.
    const auto at = place - m_keys.begin();
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
    m_keys.insert(place, std::move(key));
    m_items.insert(m_items.begin() + at, name);
    endInsertRows();
}

void WorkingList::addAll(std::vector<std::string> names)
{
    // With no names the last row announced below would lie before the first.
    if (names.empty())
        return;
    if (!m_sorted) {
        // Qt takes the last row inclusively: 2 names added to 3 entries are announced as rows 3 to
        // 4.
        beginInsertRows({}, count(), count() + static_cast<int>(names.size()) - 1);
        m_items.insert(m_items.end(), std::make_move_iterator(names.begin()),
                       std::make_move_iterator(names.end()));
        endInsertRows();
        return;
    }
    std::vector<QCollatorSortKey> keys = platform::collationKeys(names, false, m_keepAlive);
    const auto before = [](const QCollatorSortKey& a, const QCollatorSortKey& b) {
        return a.compare(b) < 0;
    };
    platform::SortTicker ticker(m_keepAlive);
    if (!std::is_sorted(m_keys.begin(), m_keys.end(), ticker.counting(before))) {
        // Entries replaced while sorted stay where they were, so the present
        // order may not be sorted; then only the one-by-one insert gives its answer.
        for (size_t i = 0; i < names.size(); ++i) {
            // Each insert leaves names and keys matched before keepAlive can let other work run.
            insertSorted(names[i], std::move(keys[i]));
            if (m_keepAlive && i % 256 == 255)
                m_keepAlive();
        }
        return;
    }
    // Present entries are in order, so inserting each new one after its equals
    // is a stable sort of the present entries followed by the new ones.
    const size_t present = m_items.size();
    // Numbers present and new entries in one range. With a, c present and b, A added, indices 0 to
    // 3 stand for a, c, b, A, and the sort gives the order 0, 3, 2, 1: A follows its equal a, and
    // a selection on c moves from row 1 to row 3.
    const auto keyOf = [&](size_t i) -> const QCollatorSortKey& {
        return i < present ? m_keys[i] : keys[i - present];
    };
    std::vector<size_t> order(present + names.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), ticker.counting([&](size_t a, size_t b) {
                         return before(keyOf(a), keyOf(b));
                     }));
    const int selected = selectedIndex();
    std::vector<std::string> items;
    items.reserve(order.size());
    std::vector<QCollatorSortKey> sortedKeys;
    sortedKeys.reserve(order.size());
    int selectedAfter = -1;
    for (size_t i = 0; i < order.size(); ++i) {
        const size_t from = order[i];
        if (static_cast<int>(from) == selected)
            selectedAfter = static_cast<int>(i);
        if (from < present) {
            items.push_back(std::move(m_items[from]));
            sortedKeys.push_back(std::move(m_keys[from]));
        } else {
            items.push_back(std::move(names[from - present]));
            sortedKeys.push_back(std::move(keys[from - present]));
        }
    }
    beginResetModel();
    m_items = std::move(items);
    m_keys = std::move(sortedKeys);
    endResetModel();
    if (selectedAfter >= 0)
        setSelectedIndex(selectedAfter);
}

// Swaps in new names position by position, without re-sorting, so the count must be unchanged and
// the selected row number stays meaningful.
void WorkingList::replaceAll(std::vector<std::string> names)
{
    if (names.size() != m_items.size())
        throw platform::ListIndexError("リストのインデックスが範囲を超えています ("
                                       + std::to_string(names.size()) + ")");
    const int selected = selectedIndex();
    std::vector<QCollatorSortKey> keys;
    if (m_sorted)
        keys = platform::collationKeys(names, false, m_keepAlive);
    beginResetModel();
    m_items = std::move(names);
    if (m_sorted)
        m_keys = std::move(keys);
    endResetModel();
    if (selected >= 0)
        setSelectedIndex(selected);
}

void WorkingList::remove(int index)
{
    checkIndex(index);
    beginRemoveRows({}, index, index);
    m_items.erase(m_items.begin() + index);
    if (m_sorted)
        m_keys.erase(m_keys.begin() + index);
    endRemoveRows();
}

// order[to] names the old position of the entry that ends up at to. Everything is validated before
// the first signal, so a refused order leaves the list as it was.
void WorkingList::permute(const std::vector<int>& order)
{
    if (order.size() != m_items.size())
        throw platform::ListIndexError("リストのインデックスが範囲を超えています ("
                                       + std::to_string(order.size()) + ")");
    // The inverse mapping, with -1 for a position not yet named. The order {2, 0, 1} gives {1, 2,
    // 0}. Equal size, valid range and no repeats together prove that each entry is used exactly
    // once.
    std::vector<int> newPlace(order.size(), -1);
    for (size_t to = 0; to < order.size(); ++to) {
        checkIndex(order[to]);
        int& place = newPlace[static_cast<size_t>(order[to])];
        if (place >= 0)
            throw platform::ListIndexError("リストのインデックスが範囲を超えています ("
                                           + std::to_string(order[to]) + ")");
        place = static_cast<int>(to);
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    std::vector<std::string> items;
    items.reserve(m_items.size());
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_keys.size());
    for (const int from : order) {
        items.push_back(std::move(m_items[static_cast<size_t>(from)]));
        if (m_sorted)
            keys.push_back(std::move(m_keys[static_cast<size_t>(from)]));
    }
    m_items = std::move(items);
    if (m_sorted)
        m_keys = std::move(keys);
    // Persistent indexes, which the selection also relies on, are led to their entries' new rows,
    // so the selection follows the entry and not the row.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.push_back(QAbstractListModel::index(newPlace[static_cast<size_t>(index.row())]));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
}

void WorkingList::clear()
{
    std::vector<QCollatorSortKey> dropped;
    beginResetModel();
    m_items.clear();
    // The keys leave the model inside the reset but are freed after it, so keepAlive meets a list
    // that is already empty and consistent.
    dropped.swap(m_keys);
    endResetModel();
    releaseKeys(dropped, m_keepAlive);
}

void WorkingList::setSorted(bool on)
{
    if (on == m_sorted)
        return;
    if (!on) {
        // The flag falls before the keys go, so code run by keepAlive does not take the list for a
        // sorted one without keys.
        m_sorted = false;
        releaseKeys(m_keys, m_keepAlive);
        return;
    }
    std::vector<QCollatorSortKey> keys = platform::collationKeys(m_items, false, m_keepAlive);
    std::vector<size_t> order(m_items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    platform::SortTicker ticker(m_keepAlive);
    // Sorts positions instead of names, so names and keys can then be moved in the same order;
    // equal names keep their present order.
    std::stable_sort(order.begin(), order.end(), ticker.counting([&](size_t a, size_t b) {
                         return keys[a].compare(keys[b]) < 0;
                     }));
    std::vector<std::string> items;
    items.reserve(m_items.size());
    std::vector<QCollatorSortKey> sortedKeys;
    sortedKeys.reserve(m_items.size());
    for (size_t i : order) {
        items.push_back(std::move(m_items[i]));
        sortedKeys.push_back(std::move(keys[i]));
    }
    beginResetModel();
    m_sorted = true;
    m_items = std::move(items);
    m_keys = std::move(sortedKeys);
    endResetModel();
}

int WorkingList::selectedIndex() const
{
    const QModelIndexList selected = m_selection.selectedIndexes();
    return selected.isEmpty() ? -1 : selected.front().row();
}

// An index outside the list, such as -1, clears the selection instead of throwing.
void WorkingList::setSelectedIndex(int index)
{
    if (index < 0 || index >= count()) {
        m_selection.clear();
        return;
    }
    m_selection.setCurrentIndex(QAbstractListModel::index(index),
                                QItemSelectionModel::ClearAndSelect);
}

int WorkingList::rowCount(const QModelIndex& parent) const
{
    // Entries have no children, so only the invalid root index has rows.
    return parent.isValid() ? 0 : count();
}

QVariant WorkingList::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    const std::string& name = m_items[static_cast<size_t>(index.row())];
    // Names are stored as raw bytes and become text only here, for display.
    return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

} // namespace tarnvell::core
