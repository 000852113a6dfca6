#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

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

// A font by its character height in pixels, as the layouts give them.
inline QFont pixelFont(int pixels, bool bold, const QString& family = kJapaneseFont)
{
    QFont font(family);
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

} // namespace tarnvell::ui
