/*
 * Turns an outcome's cue into a look by mixing a fixed tint into the palette's own base colour, so
 * the marks suit light and dark palettes.
 */
#include "ui/PlanCues.h"

namespace tarnvell::ui {

namespace {

QColor blend(const QColor& base, const QColor& tint, double share)
{
    return QColor::fromRgbF(static_cast<float>(base.redF() * (1 - share) + tint.redF() * share),
                            static_cast<float>(base.greenF() * (1 - share) + tint.greenF() * share),
                            static_cast<float>(base.blueF() * (1 - share) + tint.blueF() * share));
}

} // namespace

CueLook cueLook(core::PlanTable::Cue cue, const QPalette& palette)
{
    using Cue = core::PlanTable::Cue;
    const QColor base = palette.color(QPalette::Base);
    switch (cue) {
    case Cue::Failure:
        return {blend(base, QColor(230, 40, 40), 0.22), {}, true};
    case Cue::Notice:
        return {blend(base, QColor(240, 190, 0), 0.25), {}, false};
    case Cue::Unchanged:
        return {{}, palette.color(QPalette::PlaceholderText), false};
    case Cue::Plain:
        break;
    }
    return {};
}

} // namespace tarnvell::ui
