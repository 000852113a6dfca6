/*
 * Lays down what a run is to do with each file: source and target path, the source's identity, and
 * marks for special conditions such as leftovers a killed run may leave. planRun copies these and
 * the settings into a PlannedRun, taking the target names from the RunPlan, so the record no
 * longer depends on the job state. The remaining functions make the names of temporary files and
 * read the entry number back out of such a name.
 */
#include "core/PlannedRun.h"

#include "core/JobState.h"
#include "core/RunPlan.h"
#include "core/WorkingList.h"
#include "platform/FileOps.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnvell::core {

// Deleting leaves no file to stamp, so the stamp mode is ignored then.
bool PlannedRun::stamping() const
{
    return mode != ModeDelete && stampMode > StampUnchanged;
}

PlannedRun planRun(const JobState& state, const WorkingList& list, const RunPlan& runPlan,
                   const std::vector<platform::FileStatus>& sourceStatuses)
{
    PlannedRun plan;
    plan.mode = state.Mode;
    plan.stampMode = state.StampMode;
    plan.sourceFolder = state.SourceFolder;
    plan.namePart = state.NamePart;
    plan.extPart = state.ExtPart;
    plan.startValue = state.StartValue;
    plan.stepValue = state.StepValue;
    const int32_t mode = state.Mode;
    const int32_t count = state.FileCount;
    const std::string& targetFolder = mode == ModeRename ? state.SourceFolder : state.DestFolder;
    const bool hasTarget = mode == ModeRename || mode == ModeCopy || mode == ModeMove;

    uint8_t folderMarks = 0;
    uint64_t targetDevice = 0;
    if (hasTarget) {
        struct stat info {};
        // If stat fails, targetDevice stays 0 and no step is marked as crossing file systems. An
        // empty folder means the current directory.
        if (stat(targetFolder.empty() ? "." : targetFolder.c_str(), &info) == 0)
            targetDevice = info.st_dev;
        const platform::VolumeTraits volume = platform::volumeTraits(targetFolder);
        if (!volume.renameKeepsIdentity())
            folderMarks |= PlannedStep::RenumbersInodes;
        if (!volume.refusesExistingTarget)
            folderMarks |= PlannedStep::MayLeavePlaceholder;
    }

    const platform::OpenFolder sources(state.SourceFolder);
    plan.steps.reserve(static_cast<size_t>(count > 0 ? count : 0));
    const std::vector<std::string>& items = list.items();
    // Runs to FileCount, so the list, and with a target the RunPlan as well, must have at least
    // that many entries.
    for (int32_t i = 0; i < count; ++i) {
        PlannedStep& step = plan.steps.emplace_back();
        step.entry = i;
        const size_t at = static_cast<size_t>(i);
        const std::string& leaf = items[at];
        step.source.reserve(state.SourceFolder.size() + leaf.size());
        // Joined without a separator, so the folder must bring its own slash.
        step.source.append(state.SourceFolder).append(leaf);
        // A status already read is reused where it kept the identity; a short or empty
        // sourceStatuses only means that the file is looked up through the open folder.
        step.sourceIdentity = at < sourceStatuses.size() && sourceStatuses[at].identityKept
            ? sourceStatuses[at].identity()
            : platform::identifyFileAt(sources.fd(), leaf);
        if (!hasTarget)
            continue;
        const PlanEntry& planned = runPlan.entry(i);
        step.target.reserve(targetFolder.size() + planned.target.size());
        step.target.append(targetFolder).append(planned.target);
        step.marks = folderMarks;
        if (planned.throughTemporary)
            step.marks |= PlannedStep::ThroughTemporary;
        const bool across = step.sourceIdentity.exists && targetDevice != 0
            && step.sourceIdentity.device != targetDevice;
        if (across)
            step.marks |= PlannedStep::AcrossFileSystems;
        // A move inside one file system needs no data copied, so only copies and moves across
        // devices get this mark.
        if (mode == ModeCopy || (mode == ModeMove && across))
            step.marks |= PlannedStep::MayLeaveTemporary;
        // Only where a kill can leave an empty file under the target name is it
        // worth a look whether the name was taken before.
        struct stat taken {};
        // lstat looks at the link itself, so a symbolic link that leads nowhere still counts as
        // taken.
        if ((step.marks & PlannedStep::MayLeavePlaceholder) != 0
            && lstat(step.target.c_str(), &taken) == 0)
            step.marks |= PlannedStep::TargetTaken;
    }
    return plan;
}

// Run 7 and entry 3 give a name ending in -7-3.tmp, and attempt 2 makes that -7-3-2.tmp; attempt 0
// is not written.
void appendTemporaryName(std::string& out, int64_t run, int32_t entry, int attempt)
{
    // Made in place and appended at once: a renumbering names one for each
    // file, and its journal again for each step. The numbers stop short of
    // the last eight bytes, so the separators and ".tmp" always fit.
    char name[72] = "tarnvell-";
    char* at = name + 9;
    char* const end = name + sizeof name - 8;
    at = std::to_chars(at, end, run).ptr;
    *at++ = '-';
    at = std::to_chars(at, end, entry).ptr;
    if (attempt > 0) {
        *at++ = '-';
        at = std::to_chars(at, end, attempt).ptr;
    }
    std::memcpy(at, ".tmp", 4);
    out.append(name, static_cast<size_t>(at + 4 - name));
}

std::string temporaryName(int64_t run, int32_t entry, int attempt)
{
    std::string name;
    name.reserve(48);
    appendTemporaryName(name, run, entry, attempt);
    return name;
}

// Undoes appendTemporaryName for one run: a middle part of "3-2" gives 3, whatever follows the
// dash, and a name from another run gives -1.
int32_t temporaryEntry(const std::string& leaf, int64_t run)
{
    const std::string head = "tarnvell-" + std::to_string(run) + "-";
    // The size is tested first, so the compare of the last four characters cannot start outside
    // the name and at least one character is left between head and ending.
    if (leaf.size() <= head.size() + 4 || leaf.compare(0, head.size(), head) != 0
        || leaf.compare(leaf.size() - 4, 4, ".tmp") != 0)
        return -1;
    const std::string rest = leaf.substr(head.size(), leaf.size() - head.size() - 4);
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    // Nine digits at most fit an int32_t, so the conversion below cannot overflow.
    if (digits == 0 || digits > 9 || (digits < rest.size() && rest[digits] != '-'))
        return -1;
    return static_cast<int32_t>(std::strtol(rest.substr(0, digits).c_str(), nullptr, 10));
}

} // namespace tarnvell::core
