/*
 * Keeps a number within a range and steps it by one from two stacked arrow buttons or the Up and
 * Down keys. Both routes pass through step(), which clamps the position and then emits clicked,
 * while setPosition() only stores the clamped value. The focus state also drives the layout:
 * gaining or losing focus places the arrows again, so that the ring has a free edge to be drawn
 * on.
 */
#include "ui/controls/UpDownControl.h"

#include "ui/AccessibleRole.h"

#include "ui/WindowStyle.h"

#include <QPainter>

#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

namespace tarnvell::ui {

namespace {

// An arrow button whose arrow is large enough to read.
class ArrowButton : public QToolButton {
public:
    ArrowButton(Qt::ArrowType direction, QWidget* parent)
        : QToolButton(parent), m_direction(direction)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, since it would otherwise cover the larger arrow.
        QToolButton::paintEvent(event);
        QPainter painter(this);
        const QColor arrow = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                             QPalette::ButtonText);
        drawLegibleArrow(painter, rect().adjusted(2, 1, -2, -1), m_direction, arrow);
    }

private:
    Qt::ArrowType m_direction;
};

} // namespace

// The range must not be reversed, as std::clamp requires minimum <= maximum. A position outside it
// starts at the nearer end.
UpDownControl::UpDownControl(int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent),
      m_minimum(minimum),
      m_maximum(maximum),
      m_position(std::clamp(position, minimum, maximum)),
      m_up(new ArrowButton(Qt::UpArrow, this)),
      m_down(new ArrowButton(Qt::DownArrow, this))
{
    setAccessibleRole(this, QAccessible::SpinBox);
    setFocusPolicy(Qt::StrongFocus);
    for (QToolButton* button : {m_up, m_down}) {
        // The arrows take no focus themselves, so the keys and the ring stay with the whole
        // control.
        button->setFocusPolicy(Qt::NoFocus);
        // Holding an arrow down repeats its clicked signal, and each repeat is a full step with
        // its own signal.
        button->setAutoRepeat(true);
        setLegibleArrows(button);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { clickUp(); });
    connect(m_down, &QToolButton::clicked, this, [this] { clickDown(); });
}

void UpDownControl::setPosition(int position)
{
    m_position = std::clamp(position, m_minimum, m_maximum);
}

void UpDownControl::step(int delta)
{
    // At either end the arrow still counts as a click; the position stays.
    m_position = std::clamp(m_position + delta, m_minimum, m_maximum);
    emit clicked(m_position);
}

void UpDownControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeArrows();
}

void UpDownControl::placeArrows()
{
    // Child widgets are drawn over their parent, so without the 2-pixel inset the buttons would
    // hide the ring.
    const QRect inside = hasFocus() ? rect().adjusted(2, 2, -2, -2) : rect();
    // An odd pixel goes to the lower arrow: a height of 25 splits into 12 and 13, or with the
    // focus 21 into 10 and 11.
    const int upper = inside.height() / 2;
    m_up->setGeometry(inside.left(), inside.top(), inside.width(), upper);
    m_down->setGeometry(inside.left(), inside.top() + upper, inside.width(),
                        inside.height() - upper);
}

void UpDownControl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    placeArrows();
    update();
}

void UpDownControl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    placeArrows();
    update();
}

void UpDownControl::paintEvent(QPaintEvent*)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    drawFocusRing(painter, rect(), palette());
}

void UpDownControl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Up) {
        clickUp();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        clickDown();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tarnvell::ui
