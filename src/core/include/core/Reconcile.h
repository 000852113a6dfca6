#pragma once

#include "core/RunJournal.h"
#include "core/RunReport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvell::core {

// What the disk said of a run that never ended.
struct ReconciledRun {
    int64_t id = 0;
    int32_t mode = 0;
    int64_t startedMs = 0;
    std::string folder;
    int32_t done = 0; // entries found done, marked or not
    // Entries whose state could not be told safely, with the reason; left as
    // they are.
    std::vector<RunReport::Problem> unclear;
    // Temporaries and empty placeholders the run left, removed now.
    int32_t leftoversRemoved = 0;
    // Renumbered files found under a temporary name and given back their old
    // name (or their new one, where a file of the run has taken the old).
    int32_t putBack = 0;
};

// Settles the runs of program instances that are gone which never ended (the
// program was killed, or the machine stopped): each planned entry without a
// completion mark is looked up on the disk (identities decide), what it shows
// done becomes a step that undo takes back, and the temporaries and empty
// placeholders the run's plan says it may have left are removed, never any
// other file. A run settled here can be taken back by this instance.
std::vector<ReconciledRun> reconcileInterruptedRuns(RunJournal& journal);

// Removes the temporaries an undo of a move across file systems that was cut
// short left in the folders it was moving files back to (on volumes that
// cannot write a file without a name): only files named after the run that
// may be taken back and one of its moves not yet taken back, and only while
// that move's file is still in its place. Returns how many went.
int32_t removeUndoLeftovers(RunJournal& journal);

} // namespace tarnvell::core
