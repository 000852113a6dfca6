#pragma once

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QObject>
#include <QString>
#include <QWidget>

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

// A font by its character height in pixels, as the layouts give them.
inline QFont pixelFont(int pixels, bool bold, const QString& family = kJapaneseFont)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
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
