#include "ui/WindowStyle.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

#include <optional>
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

// One colour of the program's palette: for all three colour groups unless
// the group is named.
struct PaletteColour {
    QPalette::ColorRole role;
    QColor colour;
    std::optional<QPalette::ColorGroup> group = std::nullopt;
};

// Qt's light Fusion colours, the look the windows were drawn in, with the
// selection, the placeholder and the visited link darkened until their texts
// reach 4.5:1.
const PaletteColour kProgramColours[] = {
    {QPalette::Window, QColor(239, 239, 239)},
    {QPalette::WindowText, Qt::black},
    {QPalette::Base, Qt::white},
    {QPalette::AlternateBase, QColor(247, 247, 247)},
    {QPalette::Text, Qt::black},
    {QPalette::Button, QColor(239, 239, 239)},
    {QPalette::ButtonText, Qt::black},
    {QPalette::BrightText, Qt::white},
    {QPalette::Light, Qt::white},
    {QPalette::Midlight, QColor(202, 202, 202)},
    {QPalette::Mid, QColor(184, 184, 184)},
    {QPalette::Dark, QColor(159, 159, 159)},
    {QPalette::Shadow, QColor(118, 118, 118)},
    // White on it 6.4:1 (Fusion's own blue gives 3.7:1).
    {QPalette::Highlight, QColor(0, 96, 170)},
    {QPalette::HighlightedText, Qt::white},
    {QPalette::Link, QColor(0, 0, 238)},
    {QPalette::LinkVisited, QColor(85, 26, 139)},
    {QPalette::ToolTipBase, QColor(255, 255, 220)},
    {QPalette::ToolTipText, Qt::black},
    // Opaque: 4.9:1 on white, where Fusion's half-transparent black gives 4.0:1.
    {QPalette::PlaceholderText, QColor(112, 112, 112)},
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    {QPalette::Accent, QColor(0, 96, 170)},
#endif
    // Disabled controls grey out as Fusion greys them.
    {QPalette::WindowText, QColor(190, 190, 190), QPalette::Disabled},
    {QPalette::Text, QColor(190, 190, 190), QPalette::Disabled},
    {QPalette::ButtonText, QColor(190, 190, 190), QPalette::Disabled},
    {QPalette::Base, QColor(239, 239, 239), QPalette::Disabled},
    {QPalette::Dark, QColor(190, 190, 190), QPalette::Disabled},
    {QPalette::Shadow, QColor(177, 177, 177), QPalette::Disabled},
    {QPalette::Highlight, QColor(145, 145, 145), QPalette::Disabled},
};

QPalette makeProgramPalette()
{
    QPalette palette;
    for (const PaletteColour& entry : kProgramColours) {
        if (entry.group)
            palette.setColor(*entry.group, entry.role, entry.colour);
        else
            palette.setColor(entry.role, entry.colour);
    }
    // Set once more role by role, so the palette counts every role of every
    // group as its own: a widget given it takes nothing from its parents or
    // the application.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colourRole = static_cast<QPalette::ColorRole>(role);
            if (colourRole != QPalette::NoRole)
                palette.setBrush(group, colourRole, palette.brush(group, colourRole));
        }
    }
    return palette;
}

} // namespace

const QPalette& programPalette()
{
    static const QPalette palette = makeProgramPalette();
    return palette;
}

void useProgramPalette(QWidget* window)
{
    window->setPalette(programPalette());
    for (QMenu* menu : window->findChildren<QMenu*>())
        menu->setPalette(programPalette());
}

void installProgramLook()
{
    const bool drawnByFusion =
        qstrcmp(QApplication::style()->metaObject()->className(), "QFusionStyle") == 0;
    if (!drawnByFusion) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
    QApplication::setPalette(programPalette());
    QToolTip::setPalette(programPalette());
}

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
