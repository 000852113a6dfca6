#pragma once

#include "core/JobState.h"
#include "core/PlanTable.h"
#include "core/WorkingList.h"
#include "list/ThumbnailStore.h"

#include <QIdentityProxyModel>
#include <QListView>
#include <QTimer>

#include <string>
#include <utility>
#include <vector>

namespace tarnvell::ui {

// The working list as the thumbnail window shows it: the same entries, in the
// same order (every change of the list reaches it at once), each with its
// thumbnail from the store and its new name and outcome from the run's plan.
class ThumbnailModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    enum Role {
        NewNameRole = Qt::UserRole + 100, // QString; empty while the plan is not made for the entry
        CueRole, // core::PlanTable::Cue as int (Plain without a plan)
        OutcomeRole, // QString: what the run will do, the plan window's words
        ImageRole, // QImage; null while not made, or for a plain tile
        TypeRole, // QString: the file's type for a plain tile, empty while not made
    };

    ThumbnailModel(core::WorkingList& list, const core::JobState& state, core::PlanTable& plan,
                   list::ThumbnailStore& store, QObject* parent = nullptr);

    core::WorkingList& list() { return m_list; }
    // The file of the entry at a row.
    std::string pathAt(int row) const;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // The plan's row of the entry, -1 while the plan is of another list.
    int planRow(int row) const;

    core::WorkingList& m_list;
    const core::JobState& m_state;
    core::PlanTable& m_plan;
    list::ThumbnailStore& m_store;
};

// The tiles: a grid of fixed cells, scrolled as one list. Beyond a list view's
// own keys and selection, it takes tiles by drag to a new place (every
// selected tile together) and gives the keys of the thumbnail window's
// rearranging; the changes themselves are the owner's (the *Requested signals).
// It asks the store for the thumbnails on screen, then those a screen ahead.
class ThumbnailView : public QListView {
    Q_OBJECT
public:
    // One tile: the picture's box, then the present name, the new name and the outcome.
    static constexpr int kPictureEdge = 128;

    ThumbnailView(ThumbnailModel& model, list::ThumbnailStore& store, QWidget* parent = nullptr);

    QSize tileSize() const;
    // The selected rows, ascending.
    std::vector<int> selectedRows() const;
    // Rows from the first on screen to the last on screen (first > last when none).
    std::pair<int, int> rowsOnScreen() const;
    // The place a drop at this point of the viewport puts the dragged tiles:
    // before the entry at that position, or the list's length for the end.
    int insertionAt(QPoint position) const;
    // While a drag is under way: where it would put the tiles (-1 otherwise).
    int dragInsertion() const { return m_dragging ? m_insertion : -1; }
    // Asks the store for what is on screen now (also done by itself after
    // every scroll, resize and change of the list).
    void wantWhatIsShown();

signals:
    void moveRequested(std::vector<int> rows, int before);
    void excludeRequested(std::vector<int> rows);
    void sendToEndRequested(std::vector<int> rows);
    void shiftRequested(std::vector<int> rows, int steps);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int columns() const;
    QPoint gridOrigin() const;
    void updateDrag(QPoint position);
    void endDrag();
    void autoScrollStep();
    void scheduleWish();
    void scheduleRepaint();

    ThumbnailModel& m_model;
    list::ThumbnailStore& m_store;
    QTimer m_wishTimer;
    QTimer m_repaintTimer;
    QTimer m_dragScroll;
    // The gesture of the left button on a tile.
    int m_pressRow = -1;
    QPoint m_pressPosition;
    bool m_selectOnRelease = false;
    bool m_dragging = false;
    int m_insertion = -1;
    QPoint m_lastDragPosition;
};

} // namespace tarnvell::ui
