#pragma once

class QWidget;

namespace tarnvell::ui {

// A ring around the control that has the keyboard focus, for the kinds of
// control whose platform look shows the focus faintly or not at all on the
// program's teal windows: push buttons, radio buttons, lists and selectors.
// Fields, the spinner and the scroll bars draw a ring of their own inside
// (drawFocusRing) and get none. One mark follows the focus through every
// window that asks for it; screen readers are not told of it.
void showFocusMarks(QWidget& window);

} // namespace tarnvell::ui
