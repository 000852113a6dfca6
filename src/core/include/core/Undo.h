#pragma once

#include "core/RunJournal.h"
#include "core/RunProgress.h"
#include "core/RunReport.h"

namespace tarnvell::core {

// What taking back the journal's last run would do, for the menu.
enum class UndoState {
    Nothing,     // no run, or all of it taken back already
    Available,   // renames, copies, moves or time stamps to take back
    DeleteRun,   // the last run deleted files: that cannot be taken back
};

UndoState undoState(RunJournal& journal);

// Takes back the journal's last run, newest step first: renamed and moved files
// get their old names and folders back, copies are removed when still exactly
// as the run left them, stamped times are set back. Nothing is ever
// overwritten; a step that cannot be taken back is listed with its reason and
// the others still are. Stops between steps when the progress display asks.
RunReport undoLastRun(RunJournal& journal, RunProgress* progress);

} // namespace tarnvell::core
