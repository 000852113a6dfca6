/*
 * Builds the tile dialog and keeps it in step with the main window's list. Gestures on the tiles
 * arrive as signals from the view and go through change() into the form's reordering, so the list
 * is altered there and not here. The current entry travels both ways between the list's selection
 * model and the view's, with one shared flag stopping the echo. Showing the window sets the
 * thumbnail size and asks the store for pictures, and hiding it withdraws the request. The
 * destructor has to cut the links to the list before it takes the view down.
 */
#include "ui/ThumbnailWindow.h"

#include "ui/Renname1.h"
#include "ui/WindowStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace tarnvell::ui {

ThumbnailWindow::ThumbnailWindow(TForm1& form, list::ThumbnailStore::Maker maker)
    : QDialog(&form), m_form(form), m_store(list::ThumbnailStore::kDefaultBudget, std::move(maker))
{
    setObjectName(QStringLiteral("ThumbnailWindow"));
    setWindowTitle(QStringLiteral("サムネイル"));
    setFont(pixelFont(13, false));

    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("ThumbnailCounts"));
    m_counts->setWordWrap(true);
    m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);

    core::WorkingList& list = form.workingList();
    // The model keeps references to m_table and m_store, which are declared before it in the class
    // and so are destroyed after it.
    m_model = std::make_unique<ThumbnailModel>(list, form.state(), m_table, m_store);
    m_view = new ThumbnailView(*m_model, m_store, this);
    m_view->setAccessibleName(QStringLiteral("サムネイル"));

    auto* keys = new QLabel(
        QStringLiteral("ドラッグ：並べ替え　Delete：除外　Ctrl+End：最後へ　Ctrl+矢印：移動"),
        this);
    keys->setObjectName(QStringLiteral("ThumbnailKeys"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press this
    // one and hide the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(keys, 1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_counts);
    layout->addWidget(m_view, 1);
    layout->addLayout(bottom);
    m_counts->setText(m_table.countsText());

    // What is done to the tiles is done to the list, as its handlers do it.
    list::Reordering& reordering = form.reordering();
    // In these four handlers the inner lambda refers to rows and its companion argument by
    // reference. They live only for the signal call, so the work has to run before change()
    // returns.
    connect(m_view, &ThumbnailView::moveRequested, this,
            [this, &reordering](std::vector<int> rows, int before) {
                change([&] { reordering.moveEntries(rows, before); });
            });
    connect(m_view, &ThumbnailView::excludeRequested, this,
            [this, &reordering](std::vector<int> rows) {
                change([&] { reordering.excludeEntries(rows); });
            });
    connect(m_view, &ThumbnailView::sendToEndRequested, this,
            [this, &reordering](std::vector<int> rows) {
                change([&] { reordering.sendEntriesToEnd(rows); });
            });
    connect(m_view, &ThumbnailView::shiftRequested, this,
            [this, &reordering](std::vector<int> rows, int steps) {
                change([&] { reordering.shiftEntries(rows, steps); });
            });

    // One entry selected in either list is selected in the other.
    connect(list.selection(), &QItemSelectionModel::currentChanged, this,
            [this] { selectionFromMainList(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { selectionToMainList(); });
    // A new selection of files (the list emptied first) may name other files
    // by the same names: their thumbnails are made anew.
    const auto dropWhenEmptied = [this, &list] {
        // Both signals come after the list has changed, so a count of 0 means the last entry is
        // gone. Removing only some entries keeps the thumbnails.
        if (list.count() == 0)
            m_store.clear();
    };
    connect(&list, &QAbstractItemModel::modelReset, this, dropWhenEmptied);
    connect(&list, &QAbstractItemModel::rowsRemoved, this, dropWhenEmptied);
}

ThumbnailWindow::~ThumbnailWindow()
{
    // QObject would drop these connections only in its own destructor, after the members the slots
    // use are gone. The list and its selection model are separate senders, so each needs its own
    // call.
    disconnect(m_form.workingList().selection(), nullptr, this, nullptr);
    disconnect(&m_form.workingList(), nullptr, this, nullptr);
    // Both selection methods return at once from here on, so a late signal cannot make them use
    // the view while it is being deleted.
    m_passingSelection = true;
    // The view goes before the model and the store it shows.
    delete m_view;
    m_view = nullptr;
}

void ThumbnailWindow::change(const std::function<void()>& work)
{
    m_form.runHandler(work);
    // The current tile may have landed far from where it was, so the view is scrolled to keep it
    // in sight.
    m_view->scrollTo(m_view->currentIndex());
}

QSize ThumbnailWindow::sizeBeside(int roomBeside, int screenHeight) const
{
    // Everything around the tiles: the layout's margins, the view's frame and its scroll bar.
    const int around =
        2 * 12 + 2 * m_view->frameWidth() + m_view->verticalScrollBar()->sizeHint().width() + 4;
    // With 50 around and cells 150 wide, a room of 600 gives 550 / 150 = 3 across and a width of
    // 500. A room of 100 still gives 2, so the result can be wider than the room. The grid's cells
    // must not be zero in size, as both lines divide by them.
    const int across = std::clamp((roomBeside - around) / m_view->gridSize().width(), 2, 4);
    const int lines = std::clamp((screenHeight - 160) / m_view->gridSize().height(), 2, 4);
    return {around + across * m_view->gridSize().width(),
            120 + lines * m_view->gridSize().height()};
}

void ThumbnailWindow::follow()
{
    // False means nothing changed, and the counts can stay as they are.
    if (!m_table.follow(m_form.state(), m_form.nameBeforeNumber(), m_form.workingList().items()))
        return;
    m_counts->setText(m_table.countsText());
}

void ThumbnailWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Comes before the request for thumbnails below, so that they are asked for at this screen's
    // size.
    followEdge();
    // This runs at every showing; the unique connection keeps followEdge from being connected
    // again each time. That check works with a member function pointer, not with a lambda.
    if (windowHandle() != nullptr)
        connect(windowHandle(), &QWindow::screenChanged, this, &ThumbnailWindow::followEdge,
                Qt::UniqueConnection);
    // The connection made in the constructor reports changes only, so an entry selected before
    // that is picked up here.
    selectionFromMainList();
    // followEdge() asks only when the size changed. Reopening on the same screen needs this call,
    // because hiding emptied the request.
    m_view->wantWhatIsShown();
}

void ThumbnailWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Nothing is made for a closed window.
    m_store.want({});
}

// The pictures are made in the screen's own pixels: sharp on a scaled screen.
void ThumbnailWindow::followEdge()
{
    // At a scale of 1.25 the edge is 128 * 1.25 = 160 pixels.
    const int edge =
        static_cast<int>(std::lround(ThumbnailView::kPictureEdge * m_view->devicePixelRatioF()));
    if (edge != m_store.edge()) {
        m_store.setEdge(edge);
        m_view->viewport()->update();
        m_view->wantWhatIsShown();
    }
}

void ThumbnailWindow::selectionFromMainList()
{
    if (m_passingSelection)
        return;
    const int row = m_form.workingList().selectedIndex();
    // Leaving when the tile is already current also spares a selection of several tiles, which
    // ClearAndSelect below would reduce to one.
    if (row < 0 || row >= m_model->rowCount() || m_view->currentIndex().row() == row)
        return;
    m_passingSelection = true;
    const QModelIndex index = m_model->index(row, 0);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_view->scrollTo(index);
    m_passingSelection = false;
}

void ThumbnailWindow::selectionToMainList()
{
    if (m_passingSelection)
        return;
    const int row = m_view->currentIndex().row();
    core::WorkingList& list = m_form.workingList();
    // No current tile leaves the main list's selection alone.
    if (row < 0 || row == list.selectedIndex())
        return;
    // Any currentChanged caused by the next call finds the flag set and goes no further.
    m_passingSelection = true;
    list.setSelectedIndex(row);
    m_passingSelection = false;
}

} // namespace tarnvell::ui
