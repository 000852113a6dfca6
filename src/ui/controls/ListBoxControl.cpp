#include "ui/controls/ListBoxControl.h"

#include "core/MemoryList.h"
#include "platform/Collation.h"
#include "platform/Error.h"
#include "ui/controls/ByteText.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace tarnvell::ui {

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Never shorter than the font: at the designed 15 px the descenders of
        // one row would touch the next row's text.
        const int fitting = option.fontMetrics.height() + 2;
        return {QStyledItemDelegate::sizeHint(option, index).width(), std::max(m_height, fitting)};
    }

private:
    int m_height;
};

} // namespace

ListBoxControl::ListBoxControl(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLayoutMode(QListView::SinglePass);
}

void ListBoxControl::checkIndex(int index) const
{
    if (index < 0 || index >= count())
        throw platform::ListIndexError("リストのインデックスが範囲を超えています ("
                                       + std::to_string(index) + ")");
}

std::string ListBoxControl::item(int index) const
{
    checkIndex(index);
    return m_items[static_cast<size_t>(index)];
}

void ListBoxControl::setItem(int index, const std::string& name)
{
    checkIndex(index);
    const auto at = static_cast<size_t>(index);
    m_items[at] = name;
    if (m_sorted)
        m_keys[at] = platform::collationKey(name, false);
    QListWidget::item(index)->setText(displayText(name));
}

void ListBoxControl::add(const std::string& name)
{
    if (!m_sorted) {
        m_items.push_back(name);
        addItem(displayText(name));
        return;
    }
    QCollatorSortKey key = platform::collationKey(name, false);
    // After every entry that sorts before it or equal to it.
    const auto place = std::upper_bound(
        m_keys.begin(), m_keys.end(), key,
        [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
    const auto at = place - m_keys.begin();
    m_keys.insert(place, std::move(key));
    m_items.insert(m_items.begin() + at, name);
    insertItem(static_cast<int>(at), displayText(name));
}

void ListBoxControl::remove(int index)
{
    checkIndex(index);
    m_items.erase(m_items.begin() + index);
    if (m_sorted)
        m_keys.erase(m_keys.begin() + index);
    delete takeItem(index);
}

void ListBoxControl::clear()
{
    m_items.clear();
    m_keys.clear();
    QListWidget::clear();
}

void ListBoxControl::setSorted(bool on)
{
    if (on == m_sorted)
        return;
    m_sorted = on;
    if (!on) {
        m_keys.clear();
        return;
    }
    core::sortCaseBlind(m_items);
    m_keys.clear();
    m_keys.reserve(m_items.size());
    for (const std::string& entry : m_items)
        m_keys.push_back(platform::collationKey(entry, false));
    rebuildWidget();
}

void ListBoxControl::rebuildWidget()
{
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(m_items.size()));
    for (const std::string& entry : m_items)
        shown.push_back(displayText(entry));
    setUpdatesEnabled(false);
    QListWidget::clear();
    addItems(shown);
    setUpdatesEnabled(true);
}

int ListBoxControl::selectedIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return -1;
    return row(selected.front());
}

void ListBoxControl::setSelectedIndex(int index)
{
    if (index < 0 || index >= count()) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(index);
}

void ListBoxControl::mousePressEvent(QMouseEvent* event)
{
    QListWidget::mousePressEvent(event);
    const QPoint position = event->position().toPoint();
    const QModelIndex under = indexAt(position);
    if (under.isValid())
        selectEntryUnder(under);
    emit mousePressed(event->button(), event->modifiers(), position);
}

void ListBoxControl::selectEntryUnder(const QModelIndex& under)
{
    // Ctrl on the selected entry would leave the list with none selected, which
    // nothing could act on: the entry under the pointer is always the selection.
    if (currentRow() != under.row() || !selectionModel()->isSelected(under))
        setCurrentRow(under.row(), QItemSelectionModel::ClearAndSelect);
}

void ListBoxControl::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    // Qt reports a click only when the button comes up on the pressed entry; the
    // list reports every release over an entry, which then becomes the selection.
    // Only the left button clicks: a release of another button neither moves an
    // entry nor asks for its information.
    const QModelIndex under = indexAt(event->position().toPoint());
    if (!under.isValid())
        return;
    selectEntryUnder(under);
    if (event->button() != Qt::LeftButton)
        return;
    emit clickedEntry();
}

} // namespace tarnvell::ui

namespace tarnvell::ui {

void ListBoxControl::setItemHeight(int pixels)
{
    setItemDelegate(new FixedHeightDelegate(pixels, this));
}

} // namespace tarnvell::ui
