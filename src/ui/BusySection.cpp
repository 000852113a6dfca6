/*
 * Keeps the windows repainting during long work by processing events from inside it, while a
 * filter on the application object drops user input. A section goes from begin() through engage()
 * to end(). The counter g_filtering, shared by the sections, lets one of them at a time hold the
 * filter and the busy cursor; it has no lock, so the calls belong on the GUI thread.
 */
#include "ui/BusySection.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace tarnvell::ui {

namespace {

// How many sections hold the filter and the cursor: one at a time does.
int g_filtering = 0;

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

BusySection::BusySection(QWidget* owner) : m_owner(owner) {}

// Covers a section destroyed before end(): override cursors form a stack, so the one pushed in
// engage() must be popped here.
BusySection::~BusySection()
{
    if (m_filtering) {
        qApp->removeEventFilter(this);
        QGuiApplication::restoreOverrideCursor();
        --g_filtering;
    }
}

void BusySection::begin(bool engageNow)
{
    m_active = true;
    m_engaged = false;
    m_sinceEvents.start();
    if (engageNow)
        engage();
}

// With the default interval, 19 ms since the last events gives false and 20 ms gives true.
bool BusySection::due() const
{
    return m_sinceEvents.elapsed() >= m_intervalMs;
}

void BusySection::engage()
{
    if (m_engaged)
        return;
    m_engaged = true;
    // A section engaging inside another finds the counter at 1 and leaves m_filtering false, so
    // its end() does not take away the outer one's filter.
    if (g_filtering == 0) {
        ++g_filtering;
        m_filtering = true;
        qApp->installEventFilter(this);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
}

void BusySection::letEventsThrough()
{
    engage();
    QCoreApplication::processEvents();
    // Restarted after the events have run, so the time their handlers took does not count towards
    // the next interval.
    m_sinceEvents.start();
}

void BusySection::end()
{
    if (!m_active)
        return;
    // Cleared before events are processed below, so a tick() from one of their handlers does
    // nothing.
    m_active = false;
    if (!m_engaged)
        return;
    m_engaged = false;
    if (!m_filtering)
        return;
    // Must come before the filter is removed: input still queued would otherwise reach the
    // windows.
    QCoreApplication::processEvents();
    m_filtering = false;
    --g_filtering;
    qApp->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
}

bool BusySection::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_filtering || !isUserInput(event->type()))
        return QObject::eventFilter(watched, event);
    // Input for the window let through, or for a question the work is asking,
    // goes on; anything else (the windows, their menus and shortcuts) is
    // thrown away.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == m_owner)
        modal = nullptr;
    const auto allowed = [this, modal](const QWidget* window) {
        return window != nullptr && (window == m_letThrough || window == modal);
    };
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return !allowed(widget->window());
    // Input reaches a window before its widgets.
    if (auto* handle = qobject_cast<QWindow*>(watched)) {
        return !((m_letThrough != nullptr && handle == m_letThrough->windowHandle())
                 || (modal != nullptr && handle == modal->windowHandle()));
    }
    // Input for other objects, such as a QShortcut, is dropped whichever window it belongs to.
    return true;
}

} // namespace tarnvell::ui
