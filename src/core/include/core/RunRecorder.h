/*
 * Turns the callbacks of one run into a report, journal records and progress calls. The order is
 * that of RunObserver: runStarted(), then the calls for entries and stamps, then runEnded(). The
 * recorder is itself a CopyProgress, so byte counts within a copy reach the same object as the
 * steps.
 */
#pragma once

#include "core/PlannedRun.h"
#include "core/RunJournal.h"
#include "core/RunObserver.h"
#include "core/RunProgress.h"
#include "core/RunReport.h"
#include "platform/CopyProgress.h"

#include <functional>
#include <vector>

namespace tarnvell::core {

// Follows a run: counts its outcomes with their reasons, writes each completed
// step to the journal (when there is one that works) and keeps the progress
// display informed.
class RunRecorder : public RunObserver, private platform::CopyProgress {
public:
    explicit RunRecorder(RunJournal* journal = nullptr, RunProgress* progress = nullptr)
        : m_journal(journal), m_progress(progress)
    {
    }

    // Change it only between runs: a journal keeps a pointer to the plan given to beginRun() until
    // its own endRun().
    void setJournal(RunJournal* journal) { m_journal = journal; }
    void setProgress(RunProgress* progress) { m_progress = progress; }
    void setOnEnded(std::function<void(const RunReport&)> callback)
    {
        m_onEnded = std::move(callback);
    }
    const RunReport& report() const { return m_report; }

    int64_t runStarted(const PlannedRun& plan) override;
    void entryStarted(int32_t index, const std::string& source) override;
    void entrySkipped(int32_t index, const std::string& source) override;
    void entryDone(int32_t index, const std::string& source, const std::string& target) override;
    void entryPlaced(int32_t index, const std::string& source, const std::string& target) override;
    void entryFailed(int32_t index, const std::string& source, const std::string& target,
                     int error) override;
    void temporaryStep(int32_t index, const std::string& from, const std::string& to) override;
    void stampDone(const std::string& path) override;
    void stampFailed(const std::string& path, int error) override;
    void pausing() override;
    bool stopRequested() override;
    platform::CopyProgress* copyProgress() override;
    void runEnded(bool stopped) override;

private:
    bool copied(int64_t done, int64_t total) override;
    // Asked anew each time, because a journal can become unavailable in the middle of a run, which
    // then goes on without it.
    bool journalOn() const { return m_journal != nullptr && m_journal->available(); }

    RunJournal* m_journal;
    RunProgress* m_progress;
    // Empty until setOnEnded() is called; calling an empty std::function throws.
    std::function<void(const RunReport&)> m_onEnded;
    RunReport m_report;
    // Borrowed: the plan lives only until runEnded().
    const PlannedRun* m_plan = nullptr;
    // Entries the run has reached (done, failed, skipped or waiting).
    std::vector<bool> m_reached;
    void reached(int32_t index);
    bool m_stamping = false;
    // -1 means no entry, as 0 is a valid list position.
    int32_t m_lastEntry = -1;
    std::string m_lastPath;
    platform::FileIdentity m_lastIdentity;
};

} // namespace tarnvell::core
