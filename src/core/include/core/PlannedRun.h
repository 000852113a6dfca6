#pragma once

#include "platform/FileIdentity.h"
#include "platform/FileStatus.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvell::core {

class RunPlan;
class WorkingList;
struct JobState;

// One entry of a run as planned before any file is touched: what the journal
// writes ahead, so that whatever a kill leaves can be told apart from what was
// there before and taken back.
struct PlannedStep {
    // What the step may leave beside its target when the program dies half way.
    enum Marks : uint8_t {
        // A copy's contents under a temporary name (temporaryName()) in the
        // target's folder, where the file system cannot write a file without
        // a name.
        MayLeaveTemporary = 1,
        // An empty file under the target name reserving it, where the file
        // system cannot refuse an existing target by itself (FAT, exFAT).
        MayLeavePlaceholder = 2,
        // Source and target lie on different file systems.
        AcrossFileSystems = 4,
        // The target's file system gives a renamed file another inode number.
        RenumbersInodes = 8,
        // The target name was taken when the run was planned.
        TargetTaken = 16,
        // Renumbering in place: the file first gives its name up to another
        // entry under a temporary name in its folder (temporaryName() of the
        // run and the entry), then takes its new name. Under the temporary
        // name it is the user's only copy: it is put back, never removed.
        ThroughTemporary = 32,
    };

    int32_t entry = 0;  // position in the working list
    std::string source; // full path
    std::string target; // full path; empty for a deletion
    platform::FileIdentity sourceIdentity;
    uint8_t marks = 0;
};

// A run as planned: the mode, the stamp choice and every entry.
struct PlannedRun {
    int32_t mode = 0;
    int32_t stampMode = 0;
    std::string sourceFolder;
    std::vector<PlannedStep> steps;
    // The naming the run used, so what it never reached can be run again
    // with the numbers it would have had.
    std::string namePart;
    std::string extPart;
    int32_t startValue = 0;
    int32_t stepValue = 0;

    bool stamping() const;
};

// The plan of the run the job state describes, one step per entry of the
// list in list order with the new name the run's plan gives it, each source's
// identity as a look now gives it: taken from sourceStatuses[i] (the statuses
// of the list's entries in the source folder as they are now, see
// MainView::statusesForRun) where it kept one, looked at otherwise.
PlannedRun planRun(const JobState& state, const WorkingList& list, const RunPlan& runPlan,
                   const std::vector<platform::FileStatus>& sourceStatuses = {});

// The name of the temporary an entry's file has for a while, where one is
// needed: a copy's contents being written, or a renumbered file out of the
// way of another entry. Plain ASCII, visible on every file system (a card
// shows it in a camera too), recognisably this program's and unique to the
// run ("tarnvell-<run>-<entry>.tmp"); run 0 for a run the journal does not
// keep. attempt > 0: the form to use when that name is taken.
std::string temporaryName(int64_t run, int32_t entry, int attempt = 0);
// The same name appended to out (no allocation where out has room: a run
// looks it up for every step of a renumbering).
void appendTemporaryName(std::string& out, int64_t run, int32_t entry, int attempt = 0);

// The entry a temporary of the run is named after, in any of its forms; -1
// for any other name.
int32_t temporaryEntry(const std::string& leaf, int64_t run);

} // namespace tarnvell::core
