/*
 * Filters the drag events of a list's viewport, accepts those that bring a URI list from outside
 * the application, and passes the dropped bytes to the handler within the drop event itself. The
 * list is the filter's parent, so Qt deletes the filter with it.
 */
#include "ui/FileDrop.h"

#include "ui/dialogs/WidgetMessageBoxes.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace tarnvell::ui {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// Qt gives a null source() when the drag began in another application.
bool fromAnotherProgram(const QDropEvent* event)
{
    return event->source() == nullptr && event->mimeData() != nullptr
           && event->mimeData()->hasFormat(kUriList);
}

} // namespace

FileDrop::FileDrop(QAbstractScrollArea* list, Handler handler)
    : QObject(list), m_handler(std::move(handler))
{
    list->viewport()->setAcceptDrops(true);
    list->viewport()->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!fromAnotherProgram(drag))
            return false;
        // Reporting a copy matters to the source program, which may delete its files after a move.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!fromAnotherProgram(drop))
            return false;
        // The raw list, so names that are not UTF-8 keep their exact bytes.
        const QByteArray uris = drop->mimeData()->data(kUriList);
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // What the drop is refused for is told once the drop has finished.
        const platform::WidgetMessageBoxes::NoticesAfterward afterward;
        m_handler(std::string(uris.constData(), static_cast<size_t>(uris.size())));
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace tarnvell::ui
