#include "core/RunRecorder.h"

#include "core/JobState.h"
#include "platform/FailureReason.h"

namespace tarnvell::core {

void RunRecorder::runStarted(int32_t mode, int32_t count, bool stamping)
{
    m_stamping = stamping;
    m_report = RunReport{};
    m_report.mode = mode;
    m_report.total = count;
    m_lastPath.clear();
    if (m_journal != nullptr && m_journal->available())
        m_journal->beginRun(mode);
    if (m_progress != nullptr)
        m_progress->started(false, count);
}

void RunRecorder::entryStarted(int32_t index, const std::string& source)
{
    if (m_progress != nullptr)
        m_progress->entry(index, source);
}

void RunRecorder::entrySkipped(int32_t, const std::string&)
{
    ++m_report.skipped;
}

void RunRecorder::entryDone(int32_t, const std::string& source, const std::string& target)
{
    ++m_report.done;
    if (!journalOn() || m_report.mode == ModeDelete)
        return;
    // A rename or move costs one system call; a look at the file would double
    // it, so its identity is kept only where undo needs it: a copy is removed
    // only when unchanged, and a stamp is set back from the time it replaced.
    m_lastIdentity = m_report.mode == ModeCopy || m_stamping ? platform::identifyFile(target)
                                                             : platform::FileIdentity{};
    if (m_stamping)
        m_lastPath = target;
    m_journal->record(static_cast<JournalOp::Kind>(m_report.mode), source, target, m_lastIdentity);
}

void RunRecorder::entryFailed(int32_t, const std::string& source, const std::string& target,
                              int error)
{
    ++m_report.failed;
    m_report.problems.push_back({source, target, platform::failureReasonText(error)});
}

void RunRecorder::temporaryStep(int32_t, const std::string& from, const std::string& to)
{
    if (journalOn())
        m_journal->record(JournalOp::Rename, from, to, platform::FileIdentity{});
}

void RunRecorder::stampDone(const std::string& path)
{
    if (!journalOn() || path != m_lastPath)
        return;
    m_journal->record(JournalOp::Stamp, path, {}, platform::identifyFile(path),
                      m_lastIdentity.mtimeNs);
}

void RunRecorder::stampFailed(const std::string& path, int error)
{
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
    if (journalOn())
        m_journal->endRun();
    if (m_progress != nullptr)
        m_progress->ended();
    if (m_onEnded)
        m_onEnded(m_report);
}

} // namespace tarnvell::core
