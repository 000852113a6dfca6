#pragma once

#include "platform/KeepAlive.h"

#include <QAbstractListModel>
#include <QCollatorSortKey>
#include <QItemSelectionModel>

#include <string>
#include <vector>

namespace tarnvell::core {

// The entries of a list control as the program holds them: file names as bytes,
// in list order, with the list's own sorting setting and its selected position.
// It is the model the list widgets display (the working list ListBox1, the key
// list ListBox2) and the list the logic and its tests work on.
//
// With sorting on, an added entry goes to its place in the case-blind locale
// order (after its equals) and switching sorting on re-sorts the present
// entries; replacing an entry never moves it. Collation keys are made once per
// entry and kept while sorting is on, so lists of many thousands stay quick.
class WorkingList : public QAbstractListModel {
public:
    explicit WorkingList(QObject* parent = nullptr);

    int count() const { return static_cast<int>(m_items.size()); }
    // Throws platform::ListIndexError for a position that names no entry.
    std::string item(int index) const;
    void setItem(int index, const std::string& name);
    void add(const std::string& name);
    // Adds many entries: the same list as add() on each in turn, but the model is
    // reset once instead of a row insert per entry, and a sorted list places them
    // with one stable sort, so a large selection is not quadratic.
    void addAll(std::vector<std::string> names);
    // Replaces every entry at once (the count stays): the same list as setItem()
    // on each position, with one model reset; the selected position is kept.
    void replaceAll(std::vector<std::string> names);
    void remove(int index);
    // Puts the entries in a new order: order[i] is the position, before the
    // change, of the entry that comes to position i (every position once).
    // Views keep their selections and current entries on the entries that
    // moved, and a sorted list keeps each entry's key, so nothing is collated
    // again.
    void permute(const std::vector<int>& order);
    void clear();
    const std::vector<std::string>& items() const { return m_items; }

    // Called now and then while many entries are sorted or given their keys, so
    // the window showing the list stays alive; the list and its model are only
    // changed once the work is done, so what is shown meanwhile stays consistent.
    void setKeepAlive(platform::KeepAlive keepAlive) { m_keepAlive = std::move(keepAlive); }

    bool sorted() const { return m_sorted; }
    void setSorted(bool on);

    // The selected position, -1 when none. A view that shows the list shares
    // this selection (selection()), so a click there is what the logic reads.
    int selectedIndex() const;
    void setSelectedIndex(int index);
    QItemSelectionModel* selection() { return &m_selection; }

    // QAbstractListModel: one row per entry, shown decoded as the OS decodes names.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void checkIndex(int index) const;
    void insertSorted(const std::string& name, QCollatorSortKey key);

    std::vector<std::string> m_items;
    // While sorted: one collation key per entry, in list order.
    std::vector<QCollatorSortKey> m_keys;
    bool m_sorted = false;
    QItemSelectionModel m_selection;
    platform::KeepAlive m_keepAlive;
};

} // namespace tarnvell::core
