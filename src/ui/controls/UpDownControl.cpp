#include "ui/controls/UpDownControl.h"

#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

namespace tarnvell::ui {

UpDownControl::UpDownControl(int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent),
      m_minimum(minimum),
      m_maximum(maximum),
      m_position(std::clamp(position, minimum, maximum)),
      m_up(new QToolButton(this)),
      m_down(new QToolButton(this))
{
    setFocusPolicy(Qt::StrongFocus);
    for (QToolButton* button : {m_up, m_down}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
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
    const int upper = height() / 2;
    m_up->setGeometry(0, 0, width(), upper);
    m_down->setGeometry(0, upper, width(), height() - upper);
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
