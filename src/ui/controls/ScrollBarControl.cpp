#include "ui/controls/ScrollBarControl.h"

namespace tarnvell::ui {

ScrollBarControl::ScrollBarControl(int minimum, int maximum, int position, QWidget* parent)
    : QScrollBar(Qt::Horizontal, parent)
{
    setRange(minimum, maximum);
    setSingleStep(1);
    setPageStep(1);
    setValue(position);
    // Connected after the design position is set: the design values run no handler.
    connect(this, &QScrollBar::valueChanged, this, &ScrollBarControl::changed);
}

} // namespace tarnvell::ui
