/*
 * Turns the events of a run into three things: counts and problems for the report, journal records
 * that undo works from, and calls to an optional progress display. runStarted() must come first
 * and runEnded() last; between them each event carries the index of its step in the plan. Journal
 * and display can each be absent, and the report is kept all the same.
 */
#include "core/RunRecorder.h"

#include "core/JobState.h"
#include "core/Reconcile.h"
#include "platform/FailureReason.h"

namespace tarnvell::core {

// Keeps only a pointer to the plan, which must therefore live until runEnded() lets go of it.
// Returns the journal's id for the run, or 0 when no journal is kept.
int64_t RunRecorder::runStarted(const PlannedRun& plan)
{
    m_plan = &plan;
    m_stamping = plan.stamping();
    m_report = RunReport{};
    m_report.mode = plan.mode;
    m_report.total = static_cast<int32_t>(plan.steps.size());
    m_lastPath.clear();
    m_lastEntry = -1;
    m_reached.assign(plan.steps.size(), false);
    int64_t run = 0;
    if (journalOn()) {
        // What a killed instance left is settled before anything new is done.
        reconcileInterruptedRuns(*m_journal);
        run = m_journal->beginRun(plan);
    }
    if (m_progress != nullptr)
        m_progress->started(false, m_report.total);
    return run;
}

void RunRecorder::entryStarted(int32_t index, const std::string& source)
{
    if (m_progress != nullptr)
        m_progress->entry(index, source);
}

// Marks an entry as dealt with, whether it went well or not; after a stop, the unmarked ones make
// up the report's rest.
void RunRecorder::reached(int32_t index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_reached.size())
        m_reached[static_cast<size_t>(index)] = true;
}

void RunRecorder::entrySkipped(int32_t index, const std::string&)
{
    reached(index);
    ++m_report.skipped;
}

void RunRecorder::entryDone(int32_t index, const std::string& source, const std::string& target)
{
    ++m_report.done;
    reached(index);
    if (!journalOn() || m_report.mode == ModeDelete)
        return;
    // A renamed file is the file planned, as the plan identified it: a second
    // look would cost as much as the rename. A copy, a move across file
    // systems and a rename where names carry the inode number are new files.
    const PlannedStep* step = m_plan != nullptr && index >= 0
            && static_cast<size_t>(index) < m_plan->steps.size()
        ? &m_plan->steps[static_cast<size_t>(index)]
        : nullptr;
    const bool newFile = m_report.mode == ModeCopy || step == nullptr
        || (step->marks & (PlannedStep::AcrossFileSystems | PlannedStep::RenumbersInodes)) != 0;
    m_lastIdentity = newFile ? platform::identifyFile(target) : step->sourceIdentity;
    m_lastEntry = index;
    if (m_stamping)
        m_lastPath = target;
    // The cast needs the journal's kinds to have the same numbers as the modes that get here.
    m_journal->record(static_cast<JournalOp::Kind>(m_report.mode), index, source, target,
                      m_lastIdentity);
}

void RunRecorder::entryPlaced(int32_t index, const std::string& source, const std::string& target)
{
    // Counts as neither done nor failed here. The record lets undo remove the copy while the
    // source is still in place.
    reached(index);
    if (journalOn())
        m_journal->record(JournalOp::Placed, index, source, target,
                          platform::identifyFile(target));
}

void RunRecorder::entryFailed(int32_t index, const std::string& source, const std::string& target,
                              int error)
{
    reached(index);
    ++m_report.failed;
    m_report.problems.push_back({source, target, platform::failureReasonText(error)});
}

// Changes no counts and does not mark the entry as reached, since a step by way of a temporary
// name is not a result.
void RunRecorder::temporaryStep(int32_t index, const std::string& from, const std::string& to)
{
    // Undo checks the file it renames back against the identity it had here:
    // the planned one, unless names carry the inode number.
    if (!journalOn())
        return;
    const PlannedStep* step = m_plan != nullptr && index >= 0
            && static_cast<size_t>(index) < m_plan->steps.size()
        ? &m_plan->steps[static_cast<size_t>(index)]
        : nullptr;
    const bool newFile = step == nullptr || (step->marks & PlannedStep::RenumbersInodes) != 0;
    m_journal->record(JournalOp::Rename, index, from, to,
                      newFile ? platform::identifyFile(to) : step->sourceIdentity);
}

void RunRecorder::stampDone(const std::string& path)
{
    // Only the file last recorded by entryDone() is accepted, because m_lastIdentity has its time
    // from before the stamp, which undo puts back.
    if (!journalOn() || path != m_lastPath)
        return;
    m_journal->record(JournalOp::Stamp, m_lastEntry, path, {}, platform::identifyFile(path),
                      m_lastIdentity.mtimeNs);
}

void RunRecorder::stampFailed(const std::string& path, int error)
{
    // A problem without a failed count: the stamp is a step of its own beside the file's result.
    m_report.problems.push_back(
        {path, {}, "タイムスタンプ: " + platform::stampFailureReasonText(error)});
}

void RunRecorder::pausing()
{
    if (journalOn())
        m_journal->flush();
}

bool RunRecorder::stopRequested()
{
    return m_progress != nullptr && m_progress->stopRequested();
}

platform::CopyProgress* RunRecorder::copyProgress()
{
    // Null without a display, which is why copied() can use m_progress unchecked.
    return m_progress != nullptr ? this : nullptr;
}

bool RunRecorder::copied(int64_t done, int64_t total)
{
    m_progress->bytes(done, total);
    return !m_progress->stopRequested();
}

void RunRecorder::runEnded(bool stopped)
{
    m_report.stopped = stopped;
    if (stopped && m_plan != nullptr) {
        RunReport::Rest& rest = m_report.rest;
        rest.folder = m_plan->sourceFolder;
        rest.namePart = m_plan->namePart;
        rest.extPart = m_plan->extPart;
        for (size_t i = 0; i < m_reached.size(); ++i) {
            if (m_reached[i])
                continue;
            // The number of the first entry left: start 10, step 5 and i = 3 give 25. Unsigned
            // arithmetic wraps where signed overflow would be undefined, and negative steps still
            // come out right.
            if (rest.names.empty())
                rest.startValue = static_cast<int32_t>(
                    static_cast<uint32_t>(m_plan->startValue)
                    + static_cast<uint32_t>(m_plan->stepValue) * static_cast<uint32_t>(i));
            const std::string& source = m_plan->steps[i].source;
            // Cuts the folder off by length, so each source must begin with sourceFolder.
            rest.names.push_back(source.substr(m_plan->sourceFolder.size()));
        }
    }
    if (journalOn())
        m_journal->endRun();
    if (m_progress != nullptr)
        m_progress->ended();
    // The plan is dropped before the callback, which comes last, when journal and display are
    // already closed.
    m_plan = nullptr;
    if (m_onEnded)
        m_onEnded(m_report);
}

} // namespace tarnvell::core
