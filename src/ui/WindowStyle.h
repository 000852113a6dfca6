#pragma once

#include <QColor>
#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QFont>
#include <QObject>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>
#include <QString>
#include <QWidget>

#include <algorithm>

class QWidget;

namespace tarnvell::ui {

// The program's own window font. Linux has no font by this name: the program
// maps it to IPA P Gothic at start (installFontSubstitutions), at the same
// pixel heights.
inline const QString kJapaneseFont = QStringLiteral("ＭＳ Ｐゴシック");

// The colours the windows are drawn in.
inline const QColor kTeal(0, 128, 128);
inline const QColor kAqua(0, 255, 255);
inline const QColor kYellow(255, 255, 0);
inline const QColor kSilver(192, 192, 192);
inline const QColor kPanelGrey(224, 224, 224);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);

// The palette every window of the program draws with, whatever the desktop's
// theme: a light one, with every colour role of every colour group set, and
// every text colour at least 4.5:1 against the background it is drawn on.
// The windows' own colours above are set over it control by control.
const QPalette& programPalette();

// Gives a window the program's palette with every role set on the window
// itself, so that none of its controls takes a colour from the desktop's
// palette (a dark qt6ct palette, a dark style's), now or when the desktop's
// palette changes later. The window's menus, which are windows of their own,
// get it too. Call it before the window sets colours of its own.
void useProgramPalette(QWidget* window);

// Runs once at start, before any window exists: the program draws with Qt's
// own Fusion style, which draws every control from the palette it is given
// (a desktop's style may draw with colours of its own), and the program's
// palette is the application's, for what opens without a window of the
// program around it (tooltips, the fields' context menus).
void installProgramLook();

// The face a font name is drawn with: the substitute installFontSubstitutions
// registers for it, or the name itself.
QString drawnFamily(const QString& family);

// A font by its character height in pixels, as the layouts give them. It names
// the face drawn, not the font's own name: for a name that is no installed
// face, Qt would first search every installed font for each writing system the
// text uses before taking the substitute, which made up a good part of the
// start.
inline QFont pixelFont(int pixels, bool bold, const QString& family = kJapaneseFont)
{
    QFont font(drawnFamily(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The Japanese UI font and the two Windows fonts of the about labels are named
// as the program always named them; on Linux they are drawn with faces of the
// same widths, at the same pixel heights. Safe to call more than once.
void installFontSubstitutions();

// One colour role of a widget's palette.
void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour);

// Foreground colour of a control: its own text, group captions and labels. A
// disabled control keeps the greyed text of the style, so that disabled groups
// and selectors look unusable.
void setTextColour(QWidget* widget, const QColor& colour);

// A widget that fills its whole area with the colour.
void paintBackground(QWidget* widget, const QColor& colour);
// The mark of the control that has the keyboard focus, for controls whose
// platform look shows none: a ring just inside the given rectangle.
inline void drawFocusRing(QPainter& painter, const QRect& rect, const QPalette& palette)
{
    constexpr int kRingWidth = 2;
    // Black shows on the teal window as well as inside the white fields.
    Q_UNUSED(palette);
    QPen pen(Qt::black, kRingWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect).adjusted(kRingWidth / 2.0, kRingWidth / 2.0,
                                           -kRingWidth / 2.0, -kRingWidth / 2.0));
    painter.restore();
}

// Arrows and glyphs of a small control drawn black, whatever text colour the
// group around it uses (aqua arrows on light grey buttons can hardly be seen);
// a disabled control keeps the greyed look of the style.
inline void setLegibleArrows(QWidget* widget)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ButtonText, Qt::black);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    widget->setPalette(palette);
}

// Enter on a focused button presses it, as Space does.
inline void pressOnEnter(QAbstractButton* button)
{
    class EnterPresses : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            auto* pressed = static_cast<QAbstractButton*>(watched);
            if (pressed->isEnabled())
                pressed->click();
            return true;
        }
    };
    button->installEventFilter(new EnterPresses(button));
}

// A filled arrow head centred in the rectangle, large enough to be read on the
// small arrow buttons of the spinner and the scroll bars.
inline void drawLegibleArrow(QPainter& painter, const QRect& rect, Qt::ArrowType direction,
                             const QColor& colour)
{
    const bool vertical = direction == Qt::UpArrow || direction == Qt::DownArrow;
    const qreal across = vertical ? rect.width() : rect.height();
    const qreal along = vertical ? rect.height() : rect.width();
    // As wide as the button allows, half as deep as wide.
    const qreal base = std::max(4.0, std::min(across * 0.6, along * 1.6));
    // An arrow pointing up, turned to its direction about the centre.
    const QPolygonF up({QPointF(-base / 2, base / 4), QPointF(base / 2, base / 4),
                        QPointF(0, -base / 4)});
    qreal angle = 0;
    switch (direction) {
    case Qt::DownArrow: angle = 180; break;
    case Qt::LeftArrow: angle = 270; break;
    case Qt::RightArrow: angle = 90; break;
    default: break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(rect).center());
    painter.rotate(angle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(up);
    painter.restore();
}

// A hint that a control carries but never shows, as for controls whose hints
// are off; hovering over it or over a child without a hint of its own shows none.
inline void setUnshownHint(QWidget* widget, const QString& hint)
{
    class HintSilencer : public QObject {
    public:
        using QObject::QObject;
        bool eventFilter(QObject*, QEvent* event) override
        {
            return event->type() == QEvent::ToolTip;
        }
    };
    widget->setToolTip(hint);
    widget->installEventFilter(new HintSilencer(widget));
}

} // namespace tarnvell::ui
