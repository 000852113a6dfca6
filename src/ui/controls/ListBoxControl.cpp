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
        // Never shorter than the font: at the designed 15 px the descenders of
        // one row would touch the next row's text.
        const int fitting = option.fontMetrics.height() + 2;
        return {QStyledItemDelegate::sizeHint(option, index).width(), std::max(m_height, fitting)};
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

// Ctrl on the selected entry would leave the list with none selected, which
// nothing could act on: the entry under the pointer is always the selection.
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
    // Only the left button clicks: a release of another button neither moves an
    // entry nor asks for its information.
    const QModelIndex under = indexAt(event->position().toPoint());
    if (!under.isValid())
        return;
    select(under.row());
    if (event->button() != Qt::LeftButton)
        return;
    emit clickedEntry();
}

} // namespace tarnvell::ui
