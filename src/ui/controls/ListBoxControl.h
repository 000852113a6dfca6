#pragma once

#include "core/WorkingList.h"

#include <QListView>

namespace tarnvell::ui {

// A list box: a view of its own entries (core::WorkingList), which hold the names
// as bytes, the sorting setting and the selection; the view shows them decoded and
// shares their selection. The entries change only through the WorkingList.
class ListBoxControl : public QListView {
    Q_OBJECT
public:
    explicit ListBoxControl(QWidget* parent = nullptr);

    core::WorkingList& entries() { return m_entries; }
    const core::WorkingList& entries() const { return m_entries; }

    // Every entry drawn at this height, as the list's fixed item height.
    void setItemHeight(int pixels);
    // Where the entry at a position is drawn, in viewport coordinates.
    QRect entryRect(int row) const;
    // The text drawn for an entry: the name whole where it fits, else cut in
    // the middle of its stem so that its start, its end and its extension show.
    // An entry cut so shows its full name as its tooltip.
    QString shownText(int row) const;

    // The keys that act on the selected entry, as the mouse does on the list
    // and the file information window's buttons do.
    enum class EntryKey {
        Details, // Enter: a click on the entry
        Preview, // Shift+Enter: a Shift-press
        MoveDown, // Ctrl+Down: a drag one entry down
        MoveUp, // Ctrl+Up: a drag one entry up (refused, as that drag is)
        Exclude, // Delete: 除　外
        ToEnd, // Ctrl+End: 最後尾へ
        CloseDetails, // Escape: キャンセル
    };

signals:
    // A mouse button went down over the list; the entry under the pointer (if
    // any) is already the selected one.
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint position);
    // The left mouse button came up over an entry, which is now the selected one:
    // the end of a click or of a drag down the list. Other buttons and keyboard
    // moves never fire it.
    void clickedEntry();
    // One of the entry keys was pressed while the list had the focus.
    void entryKey(ListBoxControl::EntryKey key);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void select(int row);

    core::WorkingList m_entries;
};

} // namespace tarnvell::ui
