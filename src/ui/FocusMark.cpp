#include "ui/FocusMark.h"

#include "ui/WindowStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QPainter>
#include <QPointer>

namespace tarnvell::ui {

namespace {

const char* const kMarksFocus = "tarnvellMarksFocus";

// Qt's focus frame follows its control as it moves and resizes and stands a
// few pixels outside it; it is drawn here as a plain ring.
class FocusRing : public QFocusFrame {
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFocusRing(painter, rect(), palette());
    }
};

bool wantsMark(const QWidget* widget)
{
    if (widget == nullptr || !(widget->focusPolicy() & Qt::TabFocus))
        return false;
    const QWidget* window = widget->window();
    if (window == nullptr || !window->property(kMarksFocus).toBool())
        return false;
    return qobject_cast<const QAbstractButton*>(widget) != nullptr
        || qobject_cast<const QAbstractItemView*>(widget) != nullptr
        || qobject_cast<const QComboBox*>(widget) != nullptr;
}

class FocusFollower : public QObject {
public:
    FocusFollower() : QObject(QCoreApplication::instance())
    {
        connect(qApp, &QApplication::focusChanged, this,
                [this](QWidget*, QWidget* now) { follow(now); });
    }

    void follow(QWidget* now)
    {
        if (!wantsMark(now)) {
            if (m_ring) {
                m_ring->setWidget(nullptr);
                m_ring->hide();
            }
            return;
        }
        // The ring lives among the control's siblings; it goes with them
        // when their window does.
        if (!m_ring)
            m_ring = new FocusRing(now->parentWidget());
        m_ring->setWidget(now);
        m_ring->show();
    }

private:
    QPointer<FocusRing> m_ring;
};

} // namespace

void showFocusMarks(QWidget& window)
{
    static FocusFollower* follower = new FocusFollower;
    window.setProperty(kMarksFocus, true);
    follower->follow(QApplication::focusWidget());
}

} // namespace tarnvell::ui
