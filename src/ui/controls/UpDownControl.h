#pragma once

#include <QWidget>

class QToolButton;

namespace tarnvell::ui {

// A pair of vertical arrow buttons holding a position in a range, without wrap-
// around and attached to no field. Its click signal fires only when the user
// clicks an arrow (or presses Up/Down while it has the focus), with the new
// position; positions set by code fire nothing.
class UpDownControl : public QWidget {
    Q_OBJECT
public:
    UpDownControl(int minimum, int maximum, int position, QWidget* parent = nullptr);

    int position() const { return m_position; }
    void setPosition(int position);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    // What a click on the up or down arrow does, as the user's click.
    void clickUp() { step(+1); }
    void clickDown() { step(-1); }

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void clicked(int position);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // With the focus the arrows move in and a ring shows around them.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void step(int delta);
    void placeArrows();

    int m_minimum;
    int m_maximum;
    int m_position;
    QToolButton* m_up;
    QToolButton* m_down;
};

} // namespace tarnvell::ui
