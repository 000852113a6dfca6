#pragma once

#include "platform/FileIdentity.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvell::core {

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
// list in list order, each source's identity read now. nameBeforeNumber: the
// name part's place, as the window shows it.
PlannedRun planRun(const JobState& state, const WorkingList& list, bool nameBeforeNumber);

// The name of the temporary the step of an entry writes a copy under, where
// one is needed: plain ASCII, visible on every file system (a card shows it in
// a camera too), recognisably this program's and unique to the run.
std::string temporaryName(int64_t run, int32_t entry);

} // namespace tarnvell::core
