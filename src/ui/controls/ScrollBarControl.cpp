/*
 * Extends Qt's horizontal scroll bar with its own key handling and with arrows and a focus ring
 * painted over the style's drawing. Keys, mouse and code all end in the base class's value, whose
 * valueChanged signal is passed on as changed.
 */
#include "ui/controls/ScrollBarControl.h"

#include "ui/WindowStyle.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

namespace tarnvell::ui {

ScrollBarControl::ScrollBarControl(int minimum, int maximum, int position, QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent)
{
    // The range comes first because setValue clamps to it: under Qt's default range of 0 to 99, a
    // position of 150 would be cut to 99.
    setRange(minimum, maximum);
    setSingleStep(1);
    setPageStep(1);
    setValue(position);
    setLegibleArrows(this);
    // Connected after the design position is set: the design values run no handler.
    connect(this, &QScrollBar::valueChanged, this, &ScrollBarControl::changed);
}

void ScrollBarControl::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys on the number pad carry KeypadModifier and count as plain keys; with Shift, Ctrl
    // or Alt held the base class decides.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QScrollBar::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // triggerAction keeps the value within the range, so a step at either end changes nothing
        // and emits nothing.
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        triggerAction(SliderToMinimum);
        break;
    case Qt::Key_End:
        triggerAction(SliderToMaximum);
        break;
    default:
        QScrollBar::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ScrollBarControl::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QColor arrow = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                         QPalette::ButtonText);
    // The style is asked where its own arrow buttons lie, so the larger arrows land on them in
    // whatever layout it uses.
    const QRect less = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                               QStyle::SC_ScrollBarSubLine, this);
    const QRect more = style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                               QStyle::SC_ScrollBarAddLine, this);
    drawLegibleArrow(painter, less.adjusted(1, 1, -1, -1), Qt::LeftArrow, arrow);
    drawLegibleArrow(painter, more.adjusted(1, 1, -1, -1), Qt::RightArrow, arrow);
    if (hasFocus())
        drawFocusRing(painter, rect(), palette());
}

} // namespace tarnvell::ui
