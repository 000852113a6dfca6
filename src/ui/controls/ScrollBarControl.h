#pragma once

#include <QScrollBar>

namespace tarnvell::ui {

// A scroll bar whose change signal fires on every new position, whether the user
// or code moved it; a position set to the one it has fires nothing.
class ScrollBarControl : public QScrollBar {
    Q_OBJECT
public:
    ScrollBarControl(int minimum, int maximum, int position, QWidget* parent = nullptr);

    int position() const { return value(); }
    void setPosition(int position) { setValue(position); }

signals:
    void changed(int position);

protected:
    // The keys a platform scroll bar with the focus answers: the arrows step
    // (left and up down, right and down up), PageUp and PageDown page, Home
    // and End go to the ends.
    void keyPressEvent(QKeyEvent* event) override;
    // Arrows large enough to read, and a ring with the focus, which the
    // platform look does not show on a scroll bar.
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tarnvell::ui
