/*
 * Shows the working list as a grid of tiles and turns mouse and key gestures into requests about
 * rows. The model passes the list through and adds, under its own roles, what the plan and the
 * thumbnail store know of each row; the delegate paints from those roles. The view does not
 * reorder or remove entries itself but emits signals with the selected rows in ascending order.
 * Two zero-interval timers gather bursts of changes, one to tell the store which pictures are
 * wanted, the other to repaint as they arrive. A drag lives in shared members from press to
 * release, and endDrag clears it.
 */
#include "ui/ThumbnailView.h"

#include "ui/PlanCues.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace tarnvell::ui {

namespace {

constexpr int kSpacing = 6;
constexpr int kPadding = 6;
constexpr int kTileWidth = 176;
constexpr int kLines = 3;
// How close to the top or bottom edge a drag scrolls the tiles.
constexpr int kDragScrollMargin = 32;

QString shown(const std::string& bytes)
{
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// One tile: the entry's place in the run, its picture (a plain box with the
// file's type where it cannot be drawn, an empty one while it is being made),
// its present name, its new name and, where the plan wants it noticed, the
// outcome, on the plan's marks.
class TileDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Used by both sizeHint and paint, so the text lines take exactly the height reserved for
    // them.
    static int lineHeight(const QFontMetrics& metrics) { return metrics.height() + 2; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // Top padding, picture, a gap of 4, three text lines, bottom padding. With a font height
        // of 16 a line is 18, so the tile is 6 + 4 + 54 + 6 = 70 higher than the picture.
        return {kTileWidth, kPadding + ThumbnailView::kPictureEdge + 4
                                + kLines * lineHeight(option.fontMetrics) + kPadding};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The view paints its tiles with one painter; without save and restore the pen, font and
        // render hint would carry over to the next tile.
        painter->save();
        const QPalette& palette = option.palette;
        const auto cue =
            static_cast<core::PlanTable::Cue>(index.data(ThumbnailModel::CueRole).toInt());
        const CueLook look = cueLook(cue, palette);
        const QRect tile = option.rect;
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // An invalid colour means that the cue has no background of its own.
        painter->fillRect(tile, look.background.isValid() ? look.background
                                                          : palette.color(QPalette::Base));
        if (selected) {
            // The wash is translucent so that the cue's background still shows on a selected tile.
            QColor wash = palette.color(QPalette::Highlight);
            wash.setAlpha(60);
            painter->fillRect(tile, wash);
            painter->setPen(QPen(palette.color(QPalette::Highlight), 3));
            // The inset keeps the 3 pixel pen inside the tile: at width 176 the outline runs from
            // 1 to 174 and covers pixels 0 to 175.
            painter->drawRect(tile.adjusted(1, 1, -2, -2));
        } else if (option.state.testFlag(QStyle::State_HasFocus)) {
            painter->setPen(QPen(palette.color(QPalette::Mid), 1, Qt::DashLine));
            painter->drawRect(tile.adjusted(0, 0, -1, -1));
        }

        const int edge = ThumbnailView::kPictureEdge;
        const QRect box(tile.left() + (tile.width() - edge) / 2, tile.top() + kPadding, edge, edge);
        const QImage image = index.data(ThumbnailModel::ImageRole).value<QImage>();
        const QString type = index.data(ThumbnailModel::TypeRole).toString();
        if (!image.isNull()) {
            // Made in device pixels: drawn at its own size, never blown up.
            const qreal ratio = painter->device()->devicePixelRatioF();
            // Turns device pixels into logical ones: an image 320 wide at ratio 2 is drawn 160
            // wide.
            QSizeF size = QSizeF(image.size()) / ratio;
            if (size.width() > edge || size.height() > edge)
                size.scale(edge, edge, Qt::KeepAspectRatio);
            const QRectF target(box.left() + (edge - size.width()) / 2,
                                box.top() + (edge - size.height()) / 2, size.width(),
                                size.height());
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, image);
        } else {
            QColor plain = palette.color(QPalette::Mid);
            // While the store has no entry the model gives an empty type, and the box is then
            // painted fainter and without a label.
            plain.setAlpha(type.isEmpty() ? 40 : 90);
            painter->fillRect(box.adjusted(8, 8, -8, -8), plain);
            if (!type.isEmpty()) {
                QFont bold = option.font;
                bold.setBold(true);
                bold.setPixelSize(20);
                painter->setFont(bold);
                painter->setPen(palette.color(QPalette::Text));
                painter->drawText(box, Qt::AlignCenter, type);
            }
        }

        // The place the entry has in the run, over the picture's corner.
        painter->setFont(option.font);
        const QString place = QString::number(index.row() + 1);
        const QFontMetrics metrics(option.font);
        const QRect placeBox(tile.left() + 3, tile.top() + 3, metrics.horizontalAdvance(place) + 8,
                             metrics.height() + 2);
        QColor under = palette.color(QPalette::Window);
        under.setAlpha(210);
        painter->fillRect(placeBox, under);
        painter->setPen(palette.color(QPalette::WindowText));
        painter->drawText(placeBox, Qt::AlignCenter, place);

        const int line = lineHeight(metrics);
        // QRect::bottom() is top + height - 1, so adding 5 leaves the gap of 4 that sizeHint
        // counts.
        QRect text(tile.left() + 4, box.bottom() + 5, tile.width() - 8, line);
        const QColor textColour = look.text.isValid() ? look.text : palette.color(QPalette::Text);
        painter->setPen(textColour);
        const QString current = index.data(Qt::DisplayRole).toString();
        // Cut in the middle, so both the start of a long name and its extension stay readable.
        painter->drawText(text, Qt::AlignHCenter | Qt::AlignVCenter,
                          metrics.elidedText(current, Qt::ElideMiddle, text.width()));
        text.translate(0, line);
        const QString next = index.data(ThumbnailModel::NewNameRole).toString();
        if (!next.isEmpty())
            painter->drawText(
                text, Qt::AlignHCenter | Qt::AlignVCenter,
                metrics.elidedText(QStringLiteral("→ ") + next, Qt::ElideMiddle, text.width()));
        // The new name's line is stepped over even when it is empty, which keeps the outcome at
        // the same height on all tiles.
        text.translate(0, line);
        if (cue == core::PlanTable::Cue::Failure || cue == core::PlanTable::Cue::Notice) {
            QFont outcomeFont = option.font;
            outcomeFont.setBold(look.boldOutcome);
            painter->setFont(outcomeFont);
            // Measured with the outcome's own font: bold text is wider, and the plain metrics
            // would cut it too late.
            const QFontMetrics outcomeMetrics(outcomeFont);
            painter->drawText(
                text, Qt::AlignHCenter | Qt::AlignVCenter,
                outcomeMetrics.elidedText(index.data(ThumbnailModel::OutcomeRole).toString(),
                                          Qt::ElideRight, text.width()));
        }
        painter->restore();
    }
};

} // namespace

ThumbnailModel::ThumbnailModel(core::WorkingList& list, const core::JobState& state,
                               core::PlanTable& plan, list::ThumbnailStore& store, QObject* parent)
    : QIdentityProxyModel(parent), m_list(list), m_state(state), m_plan(plan), m_store(store)
{
    setSourceModel(&list);
    // A plan made anew changes every tile's new name at once.
    connect(&plan, &QAbstractItemModel::modelReset, this, [this] {
        // An empty model has no valid index to name a range with. The roles leave out DisplayRole,
        // so the view repaints but does not ask the store for pictures again.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0),
                             {NewNameRole, CueRole, OutcomeRole, Qt::ToolTipRole});
    });
}

// The folder and the name are joined without a separator, so SourceFolder has to end in one. The
// row is not checked here: callers pass a row that is in the list.
std::string ThumbnailModel::pathAt(int row) const
{
    return m_state.SourceFolder + m_list.items()[static_cast<size_t>(row)];
}

// The plan can lag behind the list, so a row counts as planned when both hold the same name at
// that place. If the list is now b, a and the plan still a, b, both rows give -1, and the tiles
// show no new name until the plan is made again.
int ThumbnailModel::planRow(int row) const
{
    const std::vector<std::string>& planned = m_plan.entries();
    if (row < 0 || static_cast<size_t>(row) >= planned.size() || row >= m_list.count()
        || row >= m_plan.plan().size()
        || planned[static_cast<size_t>(row)] != m_list.items()[static_cast<size_t>(row)])
        return -1;
    return row;
}

QVariant ThumbnailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.count())
        return {};
    const int row = index.row();
    switch (role) {
    case NewNameRole:
    case OutcomeRole:
    case CueRole: {
        const int planned = planRow(row);
        // An unplanned row still needs a cue, since paint converts the value to one; the two texts
        // can simply be empty.
        if (planned < 0)
            return role == CueRole ? QVariant(static_cast<int>(core::PlanTable::Cue::Plain))
                                   : QVariant();
        // The cue is read from the plan's Outcome column, under the plan's own role and not this
        // model's.
        if (role == CueRole)
            return m_plan.index(planned, core::PlanTable::Outcome).data(core::PlanTable::CueRole);
        return m_plan
            .index(planned,
                   role == NewNameRole ? core::PlanTable::NewName : core::PlanTable::Outcome)
            .data(Qt::DisplayRole);
    }
    case Qt::ToolTipRole: {
        const QString path = shown(pathAt(row));
        const int planned = planRow(row);
        if (planned < 0)
            return path;
        return path + QLatin1Char('\n')
               + m_plan.index(planned, core::PlanTable::NewName).data(Qt::ToolTipRole).toString()
               + QLatin1Char('\n')
               + m_plan.index(planned, core::PlanTable::Outcome).data(Qt::ToolTipRole).toString();
    }
    case ImageRole:
    case TypeRole: {
        // The entry is looked up at each request and its values are handed out at once, so no
        // pointer into the store is kept.
        const list::ThumbnailStore::Entry* made = m_store.find(pathAt(row));
        if (made == nullptr)
            return role == ImageRole ? QVariant::fromValue(QImage()) : QVariant(QString());
        if (role == ImageRole)
            return QVariant::fromValue(made->image);
        return QString::fromStdString(made->typeLabel);
    }
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

ThumbnailView::ThumbnailView(ThumbnailModel& model, list::ThumbnailStore& store, QWidget* parent)
    : QListView(parent), m_model(model), m_store(store)
{
    setObjectName(QStringLiteral("ThumbnailTiles"));
    setItemDelegate(new TileDelegate(this));
    // List mode with a left-to-right flow and wrapping gives a grid that follows the row order;
    // Adjust lays it out again when the width changes.
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own drag and drop stays off, because the mouse handlers below do the dragging.
    setDragEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setModel(&model);
    // A cell is the tile plus the spacing, 176 + 6 = 182 wide. insertionAt and rowsOnScreen divide
    // by this size.
    setGridSize(tileSize() + QSize(kSpacing, kSpacing));
    verticalScrollBar()->setSingleStep(tileSize().height() / 4);

    // An interval of zero fires once the event loop is reached again, so many scrolls or row
    // changes in a row lead to a single wish.
    m_wishTimer.setSingleShot(true);
    m_wishTimer.setInterval(0);
    connect(&m_wishTimer, &QTimer::timeout, this, [this] { wantWhatIsShown(); });
    // Thumbnails arriving together are drawn in one repaint.
    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setInterval(0);
    connect(&m_repaintTimer, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    connect(&store, &list::ThumbnailStore::made, this, [this] { scheduleRepaint(); });
    // Repeats by itself, so the tiles go on scrolling while the pointer rests near an edge and
    // sends no moves.
    m_dragScroll.setInterval(30);
    connect(&m_dragScroll, &QTimer::timeout, this, [this] { autoScrollStep(); });

    const auto wish = [this] { scheduleWish(); };
    connect(&model, &QAbstractItemModel::layoutChanged, this, wish);
    connect(&model, &QAbstractItemModel::modelReset, this, wish);
    connect(&model, &QAbstractItemModel::rowsInserted, this, wish);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, wish);
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // An empty role list means that anything may have changed. Otherwise a changed
                // name matters here, as it alters which file the tile needs a picture of.
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                    scheduleWish();
            });
}

QSize ThumbnailView::tileSize() const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    // The delegate does not look at the index, so an invalid one will do, and the size holds for
    // all tiles as setUniformItemSizes requires.
    return itemDelegate()->sizeHint(option, {});
}

std::vector<int> ThumbnailView::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    // The selection model gives no promise of row order, while the signals pass these rows on as
    // an ascending list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The tiles sit in a grid from the first tile's corner: the count per line
// is found from the layout itself, so it is the one the user sees.
int ThumbnailView::columns() const
{
    const int count = model()->rowCount();
    if (count == 0)
        return 1;
    const int top = visualRect(model()->index(0, 0)).top();
    // The first tile with another top begins the second line, so its row is the count per line:
    // with 10 tiles in lines of 4, row 4 is the first to differ. If none differs, all tiles stand
    // in one line.
    for (int row = 1; row < count; ++row)
        if (visualRect(model()->index(row, 0)).top() != top)
            return row;
    return count;
}

QPoint ThumbnailView::gridOrigin() const
{
    return model()->rowCount() == 0 ? QPoint() : visualRect(model()->index(0, 0)).topLeft();
}

std::pair<int, int> ThumbnailView::rowsOnScreen() const
{
    const int count = model()->rowCount();
    // A last row before the first one stands for an empty range.
    if (count == 0)
        return {0, -1};
    const int across = columns();
    const int lineHeight = gridSize().height();
    const int top = gridOrigin().y();
    // The origin's y turns negative as the view scrolls. With a cell height of 200, a top of -450
    // and a viewport 500 high, the lines are 450 / 200 = 2 to 949 / 200 = 4; at 4 tiles across
    // these are rows 8 to 19, cut to the last row there is.
    const int firstLine = std::max(0, (0 - top) / lineHeight);
    const int lastLine = std::max(0, (viewport()->height() - 1 - top) / lineHeight);
    return {std::min(count - 1, firstLine * across),
            std::min(count - 1, (lastLine + 1) * across - 1)};
}

void ThumbnailView::wantWhatIsShown()
{
    const auto [first, last] = rowsOnScreen();
    const int count = model()->rowCount();
    // A hidden view or an empty list asks for nothing, which replaces the wish made before.
    if (count == 0 || first > last || !isVisible()) {
        m_store.want({});
        return;
    }
    // What is on screen, then a screen ahead, then a screen behind: the next
    // scroll finds them made.
    const int screen = last - first + 1;
    std::vector<std::string> paths;
    paths.reserve(static_cast<size_t>(3 * screen));
    for (int row = first; row <= last; ++row)
        paths.push_back(m_model.pathAt(row));
    for (int row = last + 1; row < std::min(count, last + 1 + screen); ++row)
        paths.push_back(m_model.pathAt(row));
    // Runs backwards, so the rows nearest to the screen come first. With rows 8 to 19 on screen
    // and 40 in the list, the order is 8 to 19, 20 to 31, then 7 down to 0.
    for (int row = first - 1; row >= std::max(0, first - screen); --row)
        paths.push_back(m_model.pathAt(row));
    m_store.want(paths);
}

void ThumbnailView::scheduleWish()
{
    // A timer already running is left alone: starting it again at each call would let a steady
    // stream of calls put it off.
    if (!m_wishTimer.isActive())
        m_wishTimer.start();
}

void ThumbnailView::scheduleRepaint()
{
    if (!m_repaintTimer.isActive())
        m_repaintTimer.start();
}

void ThumbnailView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    scheduleWish();
}

void ThumbnailView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // The wish is made from the event loop, after the base class has moved the content, so
    // rowsOnScreen sees the new position.
    scheduleWish();
}

// Gives the row that the dragged tiles go in front of, from 0 to the row count, where the count
// itself means the end.
int ThumbnailView::insertionAt(QPoint position) const
{
    const int count = model()->rowCount();
    if (count == 0)
        return 0;
    const int across = columns();
    const QSize grid = gridSize();
    const QPoint origin = gridOrigin();
    const int line = std::max(0, (position.y() - origin.y()) / grid.height());
    // The nearer edge of the tile under the pointer: its left half puts the
    // tiles before it, its right half after it.
    const int column =
        std::clamp((position.x() - origin.x() + grid.width() / 2) / grid.width(), 0, across);
    return std::min(count, line * across + column);
}

void ThumbnailView::mousePressEvent(QMouseEvent* event)
{
    // Clears a drag that never got its release, before the press state is set anew.
    endDrag();
    const QModelIndex under = indexAt(event->position().toPoint());
    // -1 means that no tile was pressed with the left button, and mouseMoveEvent then starts no
    // drag.
    m_pressRow = event->button() == Qt::LeftButton && under.isValid() ? under.row() : -1;
    m_pressPosition = event->position().toPoint();
    m_selectOnRelease = false;
    // A plain press on a selected tile keeps the selection: it may be the start
    // of a drag of all of them. The release without a drag selects that tile alone.
    if (m_pressRow >= 0 && event->modifiers() == Qt::NoModifier
        && selectionModel()->isSelected(under)) {
        // NoUpdate moves the current tile without touching the selection. The base class is not
        // called, as it would cut the selection down to this tile.
        selectionModel()->setCurrentIndex(under, QItemSelectionModel::NoUpdate);
        m_selectOnRelease = true;
        return;
    }
    QListView::mousePressEvent(event);
}

// A second press soon after the first is a press like any other: it may
// start a drag.
void ThumbnailView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, and the first release has set m_pressRow
    // to -1, so without the forwarding no drag could begin here.
    mousePressEvent(event);
}

void ThumbnailView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (m_pressRow < 0 || !(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    if (!m_dragging) {
        // Small movements below the system's drag distance still count as a click.
        if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        const QModelIndex pressed = model()->index(m_pressRow, 0);
        // A press with Ctrl may just have deselected this tile; it is selected again so that the
        // tile under the pointer goes along with the drag.
        if (!selectionModel()->isSelected(pressed))
            selectionModel()->select(pressed, QItemSelectionModel::Select);
    }
    updateDrag(position);
}

void ThumbnailView::updateDrag(QPoint position)
{
    // Kept for autoScrollStep, which runs between mouse moves and has no position of its own.
    m_lastDragPosition = position;
    const int insertion = insertionAt(position);
    // Repaints when the bar moves to another gap, not at each mouse move.
    if (insertion != m_insertion) {
        m_insertion = insertion;
        viewport()->update();
    }
    const bool nearEdge =
        position.y() < kDragScrollMargin || position.y() > viewport()->height() - kDragScrollMargin;
    if (nearEdge && !m_dragScroll.isActive())
        m_dragScroll.start();
    else if (!nearEdge)
        m_dragScroll.stop();
}

void ThumbnailView::autoScrollStep()
{
    if (!m_dragging) {
        m_dragScroll.stop();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const int step = gridSize().height() / 3;
    // Near the top it scrolls up, otherwise down, by a third of a cell. The scroll bar keeps the
    // value within its range, so the ends need no check.
    bar->setValue(bar->value() + (m_lastDragPosition.y() < kDragScrollMargin ? -step : step));
    // The pointer has not moved but the tiles under it have, so the insertion place is worked out
    // again.
    updateDrag(m_lastDragPosition);
}

void ThumbnailView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        // Read before endDrag, which sets it back to -1.
        const int before = m_insertion;
        const std::vector<int> rows = selectedRows();
        endDrag();
        m_pressRow = -1;
        // The base class's release handling is skipped here, so the view's state is put back by
        // hand.
        setState(NoState);
        if (!rows.empty())
            emit moveRequested(rows, before);
        return;
    }
    // The press left the selection alone in case a drag followed. None did, so the click now
    // selects its tile alone. The flag is set only together with a valid m_pressRow.
    if (m_selectOnRelease) {
        m_selectOnRelease = false;
        const QModelIndex pressed = model()->index(m_pressRow, 0);
        m_pressRow = -1;
        setState(NoState);
        selectionModel()->setCurrentIndex(pressed, QItemSelectionModel::ClearAndSelect);
        return;
    }
    m_pressRow = -1;
    QListView::mouseReleaseEvent(event);
}

void ThumbnailView::endDrag()
{
    // Stopped even when no drag is on, since each press also comes through here. m_pressRow is
    // left to the callers.
    m_dragScroll.stop();
    if (m_dragging) {
        m_dragging = false;
        m_insertion = -1;
        viewport()->update();
    }
}

void ThumbnailView::keyPressEvent(QKeyEvent* event)
{
    if (m_dragging && event->key() == Qt::Key_Escape) {
        endDrag();
        // With the button still held, a valid row would let the next move start the drag again.
        // Clearing the flag below keeps the release from reducing the selection to one tile.
        m_pressRow = -1;
        m_selectOnRelease = false;
        return;
    }
    // Arrow keys can carry the keypad modifier, on the number pad or on macOS, and would then fail
    // the exact comparisons below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const std::vector<int> rows = selectedRows();
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        if (!rows.empty())
            emit excludeRequested(rows);
        // The key counts as handled even with nothing selected, so it does not reach the base
        // class.
        return;
    }
    if (modifiers == Qt::ControlModifier) {
        int steps = 0;
        switch (event->key()) {
        case Qt::Key_End:
            if (!rows.empty())
                emit sendToEndRequested(rows);
            return;
        case Qt::Key_Left:
            steps = -1;
            break;
        case Qt::Key_Right:
            steps = 1;
            break;
        case Qt::Key_Up:
            // One line up is as many places as a line has tiles: at 4 across, Ctrl+Up asks for a
            // shift of -4.
            steps = -columns();
            break;
        case Qt::Key_Down:
            steps = columns();
            break;
        default:
            break;
        }
        // columns() is at least 1, so zero steps means that no arrow key matched, and the event
        // goes on to the base class.
        if (steps != 0) {
            if (!rows.empty())
                emit shiftRequested(rows, steps);
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void ThumbnailView::paintEvent(QPaintEvent* event)
{
    // The tiles are painted first so that the bar lies on top of them.
    QListView::paintEvent(event);
    if (!m_dragging || m_insertion < 0)
        return;
    // A bar in the gap where the dragged tiles will go.
    const int count = model()->rowCount();
    const int across = columns();
    QRect beside;
    // The place between two lines is drawn at the end of the upper one: at 4 across, insertion 5
    // draws before tile 5, but 4 draws behind tile 3. Place 0 has no tile in front of it and is
    // drawn before tile 0; the end of the list is drawn behind the last tile.
    if (m_insertion < count && (m_insertion % across != 0 || m_insertion == 0)) {
        const QRect tile = visualRect(model()->index(m_insertion, 0));
        // Centres the 4 pixel bar in the spacing of 6: its middle lies 3 pixels left of the tile.
        beside = QRect(tile.left() - kSpacing / 2 - 2, tile.top(), 4, tile.height());
    } else {
        const QRect tile = visualRect(model()->index(std::max(0, m_insertion - 1), 0));
        beside = QRect(tile.left() + gridSize().width() - kSpacing / 2 - 2, tile.top(), 4,
                       tile.height());
    }
    QPainter painter(viewport());
    painter.fillRect(beside, palette().color(QPalette::Highlight));
}

} // namespace tarnvell::ui
