#pragma once

#include <QAccessible>

class QWidget;

namespace tarnvell::ui {

// Tells screen readers what a control of the program's own classes is, where
// Qt knows only a plain widget (the spinner: a spin button). Qt's own classes
// keep the roles Qt gives them. The control keeps its accessible name.
void setAccessibleRole(QWidget* control, QAccessible::Role role);

} // namespace tarnvell::ui
