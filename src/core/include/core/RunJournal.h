#pragma once

#include "core/PlannedRun.h"
#include "platform/FileIdentity.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSqlQuery;

namespace tarnvell::platform {
class InstanceMark;
}

namespace tarnvell::core {

// One completed step of a run, as the journal keeps it.
struct JournalOp {
    enum Kind : int32_t {
        Rename = 1,
        Copy = 2,
        Move = 3,
        Delete = 4,
        Stamp = 5,
        // A move across file systems whose copy is in place while its source
        // still is too; a Move step of the same entry follows when the source
        // is gone.
        Placed = 6,
    };

    int64_t seq = 0;
    Kind kind = Rename;
    int32_t entry = -1; // the entry of the plan; -1 in journals from before plans
    std::string source; // where the file was (Stamp: the stamped file)
    std::string target; // where it is now (Copy, Placed: the copy; Delete, Stamp: empty)
    // The file at target (Stamp: at source) right after the step.
    platform::FileIdentity identity;
    int64_t oldMtimeNs = 0; // Stamp: the time it had before
};

// A run that may be taken back: its steps not yet taken back, newest first.
struct JournalRun {
    int64_t id = 0;
    int32_t mode = 0;
    int64_t startedMs = 0;    // when it began (ms since the epoch); 0 unknown
    std::string folder;       // the folder of its files
    bool interrupted = false; // it never ended: the program was killed or crashed
    std::vector<JournalOp> ops;
};

// A run left unfinished by an instance that is gone, with its plan and the
// steps marked done (taken back or not).
struct InterruptedRun {
    int64_t id = 0;
    int32_t mode = 0;
    int32_t stampMode = 0;
    int64_t startedMs = 0;
    std::string folder;
    std::vector<PlannedStep> plan;
    std::vector<JournalOp> marked;
};

// The record of each run, kept in a SQLite database (WAL) so the last run can
// be taken back, also after the program was killed. Before the first file of
// a run is touched its plan (every entry's source, target, the identity of its
// source and what it may leave behind) is committed in one transaction; steps
// completed are then marked in groups a few milliseconds apart, so a step costs
// a small fraction of the system call it records. A kill can lose the marks of
// the last group, never the plan: the next start compares the plan with the
// disk. Several program instances share the journal; each run belongs to the
// instance that made it, and only a run whose instance is gone may be taken
// back by another. The journal is read only when it and its folder belong to
// the user alone. Any failure (a damaged or locked file, a full disk, a folder
// others may write) makes the journal unavailable for the rest of the session;
// the run it belongs to goes on regardless.
class RunJournal {
public:
    // $XDG_STATE_HOME/tarnvell/journal.sqlite, by default under ~/.local/state.
    static QString defaultPath();

    explicit RunJournal(const QString& path);
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    bool available() const { return m_available; }
    // Called once, the first time the journal becomes unavailable.
    void setOnUnavailable(std::function<void()> callback);
    // Longest time a completed step waits before it is committed; 0 commits
    // each step on its own.
    void setCommitInterval(int milliseconds) { m_commitIntervalMs = milliseconds; }

    // Writes the plan of a new run ahead of it, in one transaction that
    // reaches the disk; returns the run's id (unique for the life of the
    // journal), 0 when the journal cannot keep it. This instance's earlier
    // runs and those of instances that are gone are forgotten. The plan is
    // kept (not copied) until endRun(): a step that goes as it says is marked
    // by its entry alone.
    int64_t beginRun(const PlannedRun& plan);
    // One completed step (none is built: a run records one per file).
    void record(JournalOp::Kind kind, int32_t entry, const std::string& source,
                const std::string& target, const platform::FileIdentity& identity,
                int64_t oldMtimeNs = 0);
    // Commits what is pending (before a pause, at the end).
    void flush();
    void endRun();

    // The run this instance may take back: its own last run, or when it has
    // made none, the last run of an instance that is gone.
    std::optional<JournalRun> lastRun();
    // The id of the run lastRun() reads, without reading it; 0 for none.
    int64_t lastRunId();
    // A run's mode; 0 when there is no such run.
    int32_t runMode(int64_t run);
    // Whether lastRun() has steps left, and its mode; known without reading
    // the steps back right after this instance's own run.
    struct Glance {
        int32_t mode = 0;
        bool hasSteps = false;
    };
    std::optional<Glance> glance();
    void markUndone(int64_t run, int64_t seq);

    // Runs of instances that are gone which never ended, taken over by this
    // instance (no other instance reconciles them too).
    std::vector<InterruptedRun> takeInterruptedRuns();
    // The steps found done on the disk for a taken-over run, the marked
    // steps the start itself took back (withdrawn: their seq), and that it is
    // settled now; in one transaction.
    void settleInterruptedRun(int64_t run, const std::vector<JournalOp>& found,
                              const std::vector<int64_t>& withdrawn = {});

private:
    bool exec(const QString& statement);
    bool check(QSqlQuery& query, bool ok);
    void fail();
    void commitIfDue();
    // plan: the run's plan when already read (steps marked as planned are
    // read from it).
    std::optional<JournalRun> readRun(int64_t id, bool onlyLeft,
                                      const std::vector<PlannedStep>* plan = nullptr);
    std::vector<PlannedStep> readPlan(int64_t id);
    // How a step went as the plan of the run says (what a range record
    // keeps), or -1 when it must be written in full.
    int asPlanned(JournalOp::Kind kind, int32_t entry, const std::string& source,
                  const std::string& target, const platform::FileIdentity& identity,
                  int64_t oldMtimeNs);
    bool instanceRunning(const std::string& token) const;

    std::string m_folder;
    std::unique_ptr<platform::InstanceMark> m_instance;
    QString m_connection;
    bool m_available = false;
    bool m_notified = false;
    std::function<void()> m_onUnavailable;
    int m_commitIntervalMs = 50;
    QElapsedTimer m_sinceCommit;
    uint32_t m_stepsSinceLook = 0;
    int64_t m_run = 0;
    const PlannedRun* m_plan = nullptr; // of m_run
    int64_t m_nextSeq = 0;
    // This instance's last run and what is known of it without reading it.
    int64_t m_ownRun = 0;
    int32_t m_ownMode = 0;
    int64_t m_ownSteps = 0;
    int64_t m_ownUndone = 0;
    bool m_ownKnown = false;
    // Steps and taken-back marks gathered since the last commit.
    int64_t m_pendingFirst = 0;
    std::string m_pendingSteps;
    // The source of the last step written in full in m_pendingSteps.
    std::string m_previousSource;
    // The range record m_pendingSteps ends with (npos: none), and the entry
    // that would extend it.
    size_t m_rangeAt = std::string::npos;
    uint8_t m_rangeTag = 0;
    int32_t m_rangeNext = 0;
    uint32_t m_rangeCount = 0;
    std::string m_temporary; // room for asPlanned()
    int64_t m_pendingUndoneRun = 0;
    std::string m_pendingUndone;
    std::unique_ptr<QSqlQuery> m_insertSteps;
    std::unique_ptr<QSqlQuery> m_insertUndone;
};

} // namespace tarnvell::core
