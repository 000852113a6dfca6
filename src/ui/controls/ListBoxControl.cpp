#include "ui/controls/ListBoxControl.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <optional>

namespace tarnvell::ui {

namespace {

// Where an entry's text starts and ends inside its row, as the style lays it out.
int textWidth(const QStyleOptionViewItem& option, const QWidget* widget)
{
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return option.rect.width() - 2 * margin;
}

// Text cut out of its middle to the width: a third of the room for its start,
// the rest for its end, where camera and phone names carry their numbers
// (IMG_20240506_070801_HDR: IMG_2…70801_HDR).
QString cutInTheMiddle(const QString& text, const QFontMetrics& metrics, int width)
{
    const QString ellipsis(QChar(0x2026));
    const int room = width - metrics.horizontalAdvance(ellipsis);
    qsizetype head = 0;
    while (head < text.size() && metrics.horizontalAdvance(text.left(head + 1)) <= room / 3)
        ++head;
    const int headWidth = metrics.horizontalAdvance(text.left(head));
    qsizetype tail = 0;
    while (tail < text.size() - head
           && metrics.horizontalAdvance(text.right(tail + 1)) <= room - headWidth)
        ++tail;
    return text.left(head) + ellipsis + text.right(tail);
}

// The name cut to the width: the middle of its stem gives way, so that
// MOV_0001.MP4 keeps its number and its extension. A name whose "extension"
// leaves no room for its stem is cut in its middle as a whole.
QString elidedName(const QString& name, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString extension = name.mid(dot);
        const int room = width - metrics.horizontalAdvance(extension);
        const QString shortest = name.left(1) + QChar(0x2026) + name.at(dot - 1);
        if (room >= metrics.horizontalAdvance(shortest))
            return cutInTheMiddle(name.left(dot), metrics, room) + extension;
    }
    return cutInTheMiddle(name, metrics, width);
}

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

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        // A cut name shows whole as the tooltip; other entries leave the
        // list's own hint.
        const QString name = index.data(Qt::DisplayRole).toString();
        if (event->type() != QEvent::ToolTip || shown(option, index) == name)
            return false;
        QToolTip::showText(event->globalPos(), name, view, view->visualRect(index));
        return true;
    }

    QString shown(const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        QStyleOptionViewItem laidOut(option);
        initStyleOption(&laidOut, index);
        return laidOut.text;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = elidedName(option->text, option->fontMetrics,
                                  textWidth(*option, option->widget));
        option->textElideMode = Qt::ElideMiddle;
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

QString ListBoxControl::shownText(int row) const
{
    const auto* delegate = dynamic_cast<const FixedHeightDelegate*>(itemDelegate());
    const QModelIndex index = m_entries.index(row);
    if (delegate == nullptr)
        return index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return delegate->shown(option, index);
}

void ListBoxControl::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const auto is = [&](Qt::Key key, Qt::KeyboardModifiers with) {
        return event->key() == key && modifiers == with;
    };
    std::optional<EntryKey> entry;
    if (is(Qt::Key_Return, Qt::NoModifier) || is(Qt::Key_Enter, Qt::NoModifier))
        entry = EntryKey::Details;
    else if (is(Qt::Key_Return, Qt::ShiftModifier) || is(Qt::Key_Enter, Qt::ShiftModifier))
        entry = EntryKey::Preview;
    else if (is(Qt::Key_Down, Qt::ControlModifier))
        entry = EntryKey::MoveDown;
    else if (is(Qt::Key_Up, Qt::ControlModifier))
        entry = EntryKey::MoveUp;
    else if (is(Qt::Key_Delete, Qt::NoModifier))
        entry = EntryKey::Exclude;
    else if (is(Qt::Key_End, Qt::ControlModifier))
        entry = EntryKey::ToEnd;
    else if (is(Qt::Key_Escape, Qt::NoModifier))
        entry = EntryKey::CloseDetails;
    if (!entry) {
        QListView::keyPressEvent(event);
        return;
    }
    event->accept();
    // The keys act on the selected entry; with none selected yet, on the one
    // the list's cursor is on, which becomes the selected one.
    if (m_entries.selectedIndex() < 0 && *entry != EntryKey::CloseDetails) {
        if (m_entries.count() == 0)
            return;
        select(std::max(currentIndex().row(), 0));
    }
    emit entryKey(*entry);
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
