#include "core/RunJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <atomic>
#include <cstdlib>

namespace tarnvell::core {

namespace {

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string text(const QVariant& value)
{
    return value.toByteArray().toStdString();
}

} // namespace

QString RunJournal::defaultPath()
{
    QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/tarnvell/journal.sqlite");
}

RunJournal::RunJournal(const QString& path)
{
    static std::atomic<int> connections{0};
    m_connection = QStringLiteral("tarnvell-journal-%1").arg(++connections);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        fail();
        return;
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
        if (!db.open()) {
            fail();
            return;
        }
    }
    m_available = true;
    // A damaged file fails at the first statement that reads it.
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL"))
        || !exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS runs(id INTEGER PRIMARY KEY, "
                                "mode INTEGER NOT NULL, ended INTEGER NOT NULL DEFAULT 0)"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ops(run INTEGER NOT NULL, "
                                "seq INTEGER NOT NULL, kind INTEGER NOT NULL, "
                                "source BLOB NOT NULL, target BLOB NOT NULL, "
                                "device INTEGER, inode INTEGER, size INTEGER, mtime INTEGER, "
                                "old_mtime INTEGER, undone INTEGER NOT NULL DEFAULT 0, "
                                "PRIMARY KEY(run, seq))"))
        || !exec(QStringLiteral("PRAGMA quick_check")))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    m_insert = std::make_unique<QSqlQuery>(db);
    m_undone = std::make_unique<QSqlQuery>(db);
    if (!check(*m_insert,
               m_insert->prepare(QStringLiteral(
                   "INSERT INTO ops(run, seq, kind, source, target, device, inode, size, mtime, "
                   "old_mtime) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        || !check(*m_undone, m_undone->prepare(QStringLiteral(
                                 "UPDATE ops SET undone = 1 WHERE run = ? AND seq = ?"))))
        return;
}

RunJournal::~RunJournal()
{
    if (m_available)
        flush();
    m_insert.reset();
    m_undone.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void RunJournal::setOnUnavailable(std::function<void()> callback)
{
    m_onUnavailable = std::move(callback);
    if (!m_available && !m_notified && m_onUnavailable) {
        m_notified = true;
        m_onUnavailable();
    }
}

void RunJournal::fail()
{
    m_available = false;
    m_inTransaction = false;
    if (!m_notified && m_onUnavailable) {
        m_notified = true;
        m_onUnavailable();
    }
}

bool RunJournal::check(QSqlQuery& query, bool ok)
{
    if (!ok) {
        qWarning("journal: %s", qPrintable(query.lastError().text()));
        fail();
    }
    return ok;
}

bool RunJournal::exec(const QString& statement)
{
    if (!m_available)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    const bool ok = check(query, query.exec(statement));
    if (ok && statement.startsWith(QStringLiteral("PRAGMA quick_check"))) {
        if (!query.next() || query.value(0).toString() != QStringLiteral("ok")) {
            fail();
            return false;
        }
    }
    return ok;
}

bool RunJournal::beginTransaction()
{
    if (m_inTransaction)
        return true;
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    m_inTransaction = true;
    m_sinceCommit.start();
    return true;
}

void RunJournal::flush()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    exec(QStringLiteral("COMMIT"));
}

void RunJournal::commitIfDue()
{
    if (m_inTransaction && m_sinceCommit.elapsed() >= m_commitIntervalMs)
        flush();
}

void RunJournal::beginRun(int32_t mode)
{
    m_run = 0;
    if (!beginTransaction())
        return;
    // Only the last run can be taken back; what went before is forgotten.
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!check(query, query.exec(QStringLiteral("DELETE FROM ops")))
        || !check(query, query.exec(QStringLiteral("DELETE FROM runs")))
        || !check(query, query.prepare(QStringLiteral("INSERT INTO runs(mode) VALUES(?)"))))
        return;
    query.addBindValue(mode);
    if (!check(query, query.exec()))
        return;
    m_run = query.lastInsertId().toLongLong();
    m_nextSeq = 0;
    flush();
}

void RunJournal::record(const JournalOp& op)
{
    if (m_run == 0 || !beginTransaction())
        return;
    QSqlQuery& q = *m_insert;
    q.bindValue(0, static_cast<qlonglong>(m_run));
    q.bindValue(1, static_cast<qlonglong>(m_nextSeq++));
    q.bindValue(2, static_cast<int>(op.kind));
    q.bindValue(3, bytes(op.source));
    q.bindValue(4, bytes(op.target));
    q.bindValue(5, static_cast<qlonglong>(op.identity.device));
    q.bindValue(6, static_cast<qlonglong>(op.identity.inode));
    q.bindValue(7, static_cast<qlonglong>(op.identity.size));
    q.bindValue(8, static_cast<qlonglong>(op.identity.mtimeNs));
    q.bindValue(9, static_cast<qlonglong>(op.oldMtimeNs));
    if (!check(q, q.exec()))
        return;
    commitIfDue();
}

void RunJournal::endRun()
{
    if (m_run == 0)
        return;
    if (beginTransaction()) {
        QSqlQuery query(QSqlDatabase::database(m_connection, false));
        if (check(query, query.prepare(QStringLiteral("UPDATE runs SET ended = 1 WHERE id = ?")))) {
            query.addBindValue(static_cast<qlonglong>(m_run));
            check(query, query.exec());
        }
    }
    flush();
    m_run = 0;
}

std::optional<JournalRun> RunJournal::lastRun()
{
    if (!m_available)
        return std::nullopt;
    flush();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!check(query, query.exec(QStringLiteral("SELECT id, mode FROM runs ORDER BY id DESC "
                                                "LIMIT 1"))))
        return std::nullopt;
    if (!query.next())
        return std::nullopt;
    JournalRun run;
    run.id = query.value(0).toLongLong();
    run.mode = query.value(1).toInt();
    QSqlQuery ops(QSqlDatabase::database(m_connection, false));
    ops.setForwardOnly(true);
    if (!check(ops, ops.prepare(QStringLiteral(
                        "SELECT seq, kind, source, target, device, inode, size, mtime, old_mtime "
                        "FROM ops WHERE run = ? AND undone = 0 ORDER BY seq DESC"))))
        return std::nullopt;
    ops.addBindValue(static_cast<qlonglong>(run.id));
    if (!check(ops, ops.exec()))
        return std::nullopt;
    while (ops.next()) {
        JournalOp op;
        op.seq = ops.value(0).toLongLong();
        op.kind = static_cast<JournalOp::Kind>(ops.value(1).toInt());
        op.source = text(ops.value(2));
        op.target = text(ops.value(3));
        op.identity.exists = true;
        op.identity.device = static_cast<uint64_t>(ops.value(4).toLongLong());
        op.identity.inode = static_cast<uint64_t>(ops.value(5).toLongLong());
        op.identity.size = ops.value(6).toLongLong();
        op.identity.mtimeNs = ops.value(7).toLongLong();
        op.oldMtimeNs = ops.value(8).toLongLong();
        run.ops.push_back(std::move(op));
    }
    return run;
}

void RunJournal::markUndone(int64_t run, int64_t seq)
{
    if (!beginTransaction())
        return;
    QSqlQuery& q = *m_undone;
    q.bindValue(0, static_cast<qlonglong>(run));
    q.bindValue(1, static_cast<qlonglong>(seq));
    if (check(q, q.exec()))
        commitIfDue();
}

} // namespace tarnvell::core
