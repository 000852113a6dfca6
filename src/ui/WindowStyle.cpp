#include "ui/WindowStyle.h"

#include <QWidget>

#include <span>
#include <utility>

namespace tarnvell::ui {

namespace {

// fontconfig would otherwise pick a Latin face for the Japanese font name, and
// wider faces than the designed ones for the two Windows fonts of the about
// labels; these keep the widths the layout was drawn for.
std::span<const std::pair<QString, QString>> substitutions()
{
    static const std::pair<QString, QString> table[] = {
        {kJapaneseFont, QStringLiteral("IPAPGothic")},
        {QStringLiteral("Courier"), QStringLiteral("Nimbus Mono PS")},
        {QStringLiteral("MS Serif"), QStringLiteral("Nimbus Roman")},
    };
    return table;
}

} // namespace

void installFontSubstitutions()
{
    for (const auto& [name, substitute] : substitutions()) {
        if (!QFont::substitutes(name).contains(substitute, Qt::CaseInsensitive))
            QFont::insertSubstitution(name, substitute);
    }
}

QString drawnFamily(const QString& family)
{
    for (const auto& [name, substitute] : substitutions()) {
        if (name.compare(family, Qt::CaseInsensitive) == 0)
            return substitute;
    }
    return family;
}

void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::ButtonText, colour);
        palette.setColor(group, QPalette::Text, colour);
    }
    widget->setPalette(palette);
}

void paintBackground(QWidget* widget, const QColor& colour)
{
    setColour(widget, QPalette::Window, colour);
    widget->setAutoFillBackground(true);
}

} // namespace tarnvell::ui
