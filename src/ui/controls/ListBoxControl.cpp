#include "ui/controls/ListBoxControl.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace tarnvell::ui {

namespace {

class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};

} // namespace

ListBoxControl::ListBoxControl(QWidget* parent) : QListView(parent), m_entries(this)
{
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLayoutMode(QListView::SinglePass);
    setModel(&m_entries);
    // The view's own selection model is replaced by the entries' one, so the
    // selected position the logic reads is the one the user sees.
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(m_entries.selection());
    delete own;
}

void ListBoxControl::setItemHeight(int pixels)
{
    setItemDelegate(new FixedHeightDelegate(pixels, this));
}

QRect ListBoxControl::entryRect(int row) const
{
    return visualRect(m_entries.index(row));
}

void ListBoxControl::select(int row)
{
    if (currentIndex().row() != row || m_entries.selectedIndex() != row)
        m_entries.setSelectedIndex(row);
}

void ListBoxControl::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    const QPoint position = event->position().toPoint();
    const QModelIndex under = indexAt(position);
    if (under.isValid())
        select(under.row());
    emit mousePressed(event->button(), event->modifiers(), position);
}

void ListBoxControl::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    // Qt reports a click only when the button comes up on the pressed entry; the
    // list reports every release over an entry, which then becomes the selection.
    const QModelIndex under = indexAt(event->position().toPoint());
    if (!under.isValid())
        return;
    select(under.row());
    emit clickedEntry();
}

} // namespace tarnvell::ui
