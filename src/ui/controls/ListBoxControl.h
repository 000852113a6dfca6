#pragma once

#include "core/WorkingList.h"

#include <QCollatorSortKey>
#include <QListWidget>

#include <string>
#include <vector>

namespace tarnvell::ui {

// A list box over a QListWidget that is also the logic's WorkingList. The entries
// are kept as bytes; the widget shows them decoded. With Sorted on, an added entry
// goes to its place in the case-blind locale order (after its equals), and
// switching Sorted on re-sorts the present entries; replacing an entry never moves
// it. Sort keys are computed once per entry, so lists of many thousands stay quick.
// Entries change only through the WorkingList operations, never through the
// QListWidget ones, which would leave the byte names behind.
class ListBoxControl : public QListWidget, public core::WorkingList {
    Q_OBJECT
public:
    explicit ListBoxControl(QWidget* parent = nullptr);

    int count() const override { return static_cast<int>(m_items.size()); }
    std::string item(int index) const override;
    void setItem(int index, const std::string& name) override;
    void add(const std::string& name) override;
    void remove(int index) override;
    void clear() override;
    bool sorted() const override { return m_sorted; }
    void setSorted(bool on) override;
    int selectedIndex() const override;

    void setSelectedIndex(int index);
    // Every entry drawn at this height, as the list's fixed item height.
    void setItemHeight(int pixels);
    const std::vector<std::string>& items() const { return m_items; }

signals:
    // A mouse button went down over the list; the entry under the pointer (if
    // any) is already the selected one.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    // The left mouse button came up over an entry, which is now the selected one:
    // the end of a click or of a drag down the list. Other buttons and keyboard
    // moves never fire it.
    void clickedEntry();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void checkIndex(int index) const;
    void selectEntryUnder(const QModelIndex& under);
    void rebuildWidget();

    std::vector<std::string> m_items;
    // While sorted: one collation key per entry, in list order.
    std::vector<QCollatorSortKey> m_keys;
    bool m_sorted = false;
};

} // namespace tarnvell::ui
