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

// The question asked before a run is taken back: what will be done, how many
// files, and the run's folder and time.
std::string undoQuestion(const JournalRun& run);

// Takes back the journal's last run, newest step first: renamed and moved files
// get their old names and folders back and copies are removed, each only while
// it is still exactly the file the run left (device, inode, birth time, length
// and time); stamped times are set back. A file changed or replaced since is
// listed and left alone. Nothing is ever
// overwritten; a step that cannot be taken back is listed with its reason and
// the others still are. Stops between steps when the progress display asks.
RunReport undoLastRun(RunJournal& journal, RunProgress* progress);
// The same for a run read from the journal just before.
RunReport undoRun(RunJournal& journal, const JournalRun& run, RunProgress* progress);

} // namespace tarnvell::core
