#pragma once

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

namespace tarnvell::core {

// One completed step of a run, as the journal keeps it.
struct JournalOp {
    enum Kind : int32_t { Rename = 1, Copy = 2, Move = 3, Delete = 4, Stamp = 5 };

    int64_t seq = 0;
    Kind kind = Rename;
    std::string source; // where the file was (Stamp: the stamped file)
    std::string target; // where it is now (Copy: the copy; Delete, Stamp: empty)
    // The file at target (Stamp: at source) right after the step.
    platform::FileIdentity identity;
    int64_t oldMtimeNs = 0; // Stamp: the time it had before
};

// The last run's steps not yet taken back, newest first.
struct JournalRun {
    int64_t id = 0;
    int32_t mode = 0;
    std::vector<JournalOp> ops;
};

// The record of each run's completed steps, kept in a SQLite database (WAL) so
// the last run can be taken back, also after the program was killed. Steps are
// gathered as they complete and committed together, one row per group, a few
// milliseconds apart: a step then costs a small fraction of the system call it
// records, and a kill can lose at most the steps of the last group. Any failure
// (a damaged or locked file, a full disk) makes the journal unavailable for the
// rest of the session; the run it belongs to goes on regardless.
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

    // Starts the record of a new run; earlier runs are forgotten.
    void beginRun(int32_t mode);
    // One completed step, as a JournalOp holds it (none is built: a run
    // records one per file).
    void record(JournalOp::Kind kind, const std::string& source, const std::string& target,
                const platform::FileIdentity& identity, int64_t oldMtimeNs = 0);
    // Commits what is pending (before a pause, at the end).
    void flush();
    void endRun();

    std::optional<JournalRun> lastRun();
    void markUndone(int64_t run, int64_t seq);

private:
    bool exec(const QString& statement);
    bool check(QSqlQuery& query, bool ok);
    void fail();
    void commitIfDue();

    QString m_connection;
    bool m_available = false;
    bool m_notified = false;
    std::function<void()> m_onUnavailable;
    int m_commitIntervalMs = 50;
    QElapsedTimer m_sinceCommit;
    int64_t m_run = 0;
    int64_t m_nextSeq = 0;
    // Steps and taken-back marks gathered since the last commit.
    int64_t m_pendingFirst = 0;
    std::string m_pendingSteps;
    // The source of the last step in m_pendingSteps.
    std::string m_previousSource;
    int64_t m_pendingUndoneRun = 0;
    std::string m_pendingUndone;
    std::unique_ptr<QSqlQuery> m_insertSteps;
    std::unique_ptr<QSqlQuery> m_insertUndone;
};

} // namespace tarnvell::core
