#pragma once

#include "core/PlanTable.h"

#include <QColor>
#include <QPalette>

namespace tarnvell::ui {

// How an entry's outcome in the run's plan is marked wherever it is shown (the
// plan window's rows, the thumbnail window's tiles): the words say what
// happens; a tint of the background helps the eye find the failures, in the
// colours of the palette the text is drawn on.
struct CueLook {
    QColor background; // invalid: the view's own
    QColor text; // invalid: the palette's text colour
    bool boldOutcome = false; // the outcome's words in bold
};

CueLook cueLook(core::PlanTable::Cue cue, const QPalette& palette);

} // namespace tarnvell::ui
