#include "core/RunJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>

namespace tarnvell::core {

namespace {

QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

template <class T> void put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads what put() wrote; a short or damaged record stops the reading.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}
    bool atEnd() const { return m_pos >= m_data.size(); }
    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    template <class T> T get()
    {
        T value{};
        if (m_ok && m_pos + static_cast<qsizetype>(sizeof value) <= m_data.size()) {
            std::memcpy(&value, m_data.constData() + m_pos, sizeof value);
            m_pos += static_cast<qsizetype>(sizeof value);
        } else {
            m_ok = false;
        }
        return value;
    }
    std::string getText()
    {
        const auto size = static_cast<qsizetype>(get<uint32_t>());
        if (!m_ok || m_pos + size > m_data.size()) {
            m_ok = false;
            return {};
        }
        std::string text(m_data.constData() + m_pos, static_cast<size_t>(size));
        m_pos += size;
        return text;
    }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// A group of steps written in the compact form starts with this byte; groups
// of the first form start with a step's kind (1 to 5).
constexpr uint8_t kCompactSteps = 0xC2;

enum StepParts : uint8_t { HasIdentity = 1, HasOldTime = 2 };

// The length of the start two texts share.
size_t sharedStart(const std::string& a, const std::string& b)
{
    const size_t limit = std::min(a.size(), b.size());
    size_t shared = 0;
    while (shared < limit && a[shared] == b[shared])
        ++shared;
    return shared;
}

// A text as the length of the start it shares with an earlier one and the rest.
void putAfter(std::string& out, const std::string& earlier, const std::string& text)
{
    const size_t shared = sharedStart(earlier, text);
    put(out, static_cast<uint32_t>(shared));
    put(out, static_cast<uint32_t>(text.size() - shared));
    out.append(text, shared);
}

// One step, small: the source shares its folder with the step before it and
// the target mostly with the source, so only what follows the common start is
// kept, and the identity and the old time only when there are any. Writing the
// journal is most of what a run of quick renames adds, so fewer bytes are a
// quicker run. previousSource: the source of the step before in the same group
// (empty for the first).
void writeCompactStep(std::string& out, const std::string& previousSource, JournalOp::Kind kind,
                      const std::string& source, const std::string& target,
                      const platform::FileIdentity& identity, int64_t oldMtimeNs)
{
    const bool hasIdentity = identity.exists || identity.device != 0 || identity.inode != 0
        || identity.size != 0 || identity.mtimeNs != 0;
    put(out, static_cast<uint8_t>(kind));
    put(out, static_cast<uint8_t>((hasIdentity ? HasIdentity : 0)
                                  | (oldMtimeNs != 0 ? HasOldTime : 0)));
    putAfter(out, previousSource, source);
    putAfter(out, source, target);
    if (hasIdentity) {
        put(out, static_cast<uint8_t>(identity.exists));
        put(out, identity.device);
        put(out, identity.inode);
        put(out, identity.size);
        put(out, identity.mtimeNs);
    }
    if (oldMtimeNs != 0)
        put(out, oldMtimeNs);
}

// Reads what putAfter() wrote; false when it cannot be so.
bool getAfter(Reader& reader, const std::string& earlier, std::string& text)
{
    const auto shared = reader.get<uint32_t>();
    std::string rest = reader.getText();
    if (!reader.ok() || shared > earlier.size()) {
        reader.fail();
        return false;
    }
    text.assign(earlier, 0, shared);
    text += rest;
    return true;
}

void readCompactStep(Reader& reader, const std::string& previousSource, JournalOp& op)
{
    op.kind = static_cast<JournalOp::Kind>(reader.get<uint8_t>());
    const auto parts = reader.get<uint8_t>();
    if (!getAfter(reader, previousSource, op.source) || !getAfter(reader, op.source, op.target))
        return;
    if (parts & HasIdentity) {
        op.identity.exists = reader.get<uint8_t>() != 0;
        op.identity.device = reader.get<uint64_t>();
        op.identity.inode = reader.get<uint64_t>();
        op.identity.size = reader.get<int64_t>();
        op.identity.mtimeNs = reader.get<int64_t>();
    }
    if (parts & HasOldTime)
        op.oldMtimeNs = reader.get<int64_t>();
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
    // Large pages for a new file: a group of steps is one blob over many pages,
    // and each page is a frame of its own in the write-ahead log.
    if (!exec(QStringLiteral("PRAGMA page_size=65536"))
        || !exec(QStringLiteral("PRAGMA journal_mode=WAL"))
        || !exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS runs(id INTEGER PRIMARY KEY, "
                                "mode INTEGER NOT NULL, ended INTEGER NOT NULL DEFAULT 0)"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS steps(run INTEGER NOT NULL, "
                                "first INTEGER NOT NULL, data BLOB NOT NULL, "
                                "PRIMARY KEY(run, first))"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS undone(run INTEGER NOT NULL, "
                                "data BLOB NOT NULL)"))
        || !exec(QStringLiteral("PRAGMA quick_check")))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    m_insertSteps = std::make_unique<QSqlQuery>(db);
    m_insertUndone = std::make_unique<QSqlQuery>(db);
    if (!check(*m_insertSteps, m_insertSteps->prepare(QStringLiteral(
                                   "INSERT INTO steps(run, first, data) VALUES(?, ?, ?)")))
        || !check(*m_insertUndone, m_insertUndone->prepare(QStringLiteral(
                                       "INSERT INTO undone(run, data) VALUES(?, ?)"))))
        return;
    m_sinceCommit.start();
}

RunJournal::~RunJournal()
{
    if (m_available)
        flush();
    m_insertSteps.reset();
    m_insertUndone.reset();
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
    m_pendingSteps.clear();
    m_pendingUndone.clear();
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

void RunJournal::flush()
{
    if (!m_available)
        return;
    m_sinceCommit.start();
    if (!m_pendingSteps.empty()) {
        QSqlQuery& q = *m_insertSteps;
        q.bindValue(0, static_cast<qlonglong>(m_run));
        q.bindValue(1, static_cast<qlonglong>(m_pendingFirst));
        // Bound without a copy: the buffer stays as it is until the statement ran.
        q.bindValue(2, QByteArray::fromRawData(m_pendingSteps.data(),
                                               static_cast<qsizetype>(m_pendingSteps.size())));
        const bool ok = q.exec();
        m_pendingSteps.clear();
        if (!check(q, ok))
            return;
    }
    if (!m_pendingUndone.empty()) {
        QSqlQuery& q = *m_insertUndone;
        q.bindValue(0, static_cast<qlonglong>(m_pendingUndoneRun));
        q.bindValue(1, bytes(m_pendingUndone));
        m_pendingUndone.clear();
        check(q, q.exec());
    }
}

void RunJournal::commitIfDue()
{
    if (m_sinceCommit.elapsed() >= m_commitIntervalMs)
        flush();
}

void RunJournal::beginRun(int32_t mode)
{
    m_run = 0;
    flush();
    // Only the last run can be taken back; what went before is forgotten.
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!check(query, query.exec(QStringLiteral("DELETE FROM steps")))
        || !check(query, query.exec(QStringLiteral("DELETE FROM undone")))
        || !check(query, query.exec(QStringLiteral("DELETE FROM runs")))
        || !check(query, query.prepare(QStringLiteral("INSERT INTO runs(mode) VALUES(?)"))))
        return;
    query.addBindValue(mode);
    if (!check(query, query.exec()))
        return;
    const int64_t run = query.lastInsertId().toLongLong();
    if (!exec(QStringLiteral("COMMIT")))
        return;
    m_run = run;
    m_nextSeq = 0;
    // Room for the steps of one commit interval of quick renames, so the
    // buffer does not grow (and copy itself) while the run goes.
    m_pendingSteps.reserve(size_t{1} << 20);
    m_sinceCommit.start();
}

void RunJournal::record(JournalOp::Kind kind, const std::string& source, const std::string& target,
                        const platform::FileIdentity& identity, int64_t oldMtimeNs)
{
    if (m_run == 0 || !m_available)
        return;
    if (m_pendingSteps.empty())
        m_pendingFirst = m_nextSeq;
    ++m_nextSeq;
    std::string& out = m_pendingSteps;
    if (out.empty()) {
        put(out, kCompactSteps);
        m_previousSource.clear();
    }
    writeCompactStep(out, m_previousSource, kind, source, target, identity, oldMtimeNs);
    m_previousSource = source;
    commitIfDue();
}

void RunJournal::endRun()
{
    if (m_run == 0)
        return;
    flush();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (m_available
        && check(query, query.prepare(QStringLiteral("UPDATE runs SET ended = 1 WHERE id = ?")))) {
        query.addBindValue(static_cast<qlonglong>(m_run));
        check(query, query.exec());
    }
    m_run = 0;
}

std::optional<JournalRun> RunJournal::lastRun()
{
    if (!m_available)
        return std::nullopt;
    flush();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!check(query, query.exec(QStringLiteral("SELECT id, mode FROM runs ORDER BY id DESC "
                                                "LIMIT 1"))))
        return std::nullopt;
    if (!query.next())
        return std::nullopt;
    JournalRun run;
    run.id = query.value(0).toLongLong();
    run.mode = query.value(1).toInt();

    std::vector<bool> undone;
    QSqlQuery marks(db);
    marks.setForwardOnly(true);
    if (!check(marks, marks.prepare(QStringLiteral("SELECT data FROM undone WHERE run = ?"))))
        return std::nullopt;
    marks.addBindValue(static_cast<qlonglong>(run.id));
    if (!check(marks, marks.exec()))
        return std::nullopt;
    while (marks.next()) {
        const QByteArray data = marks.value(0).toByteArray();
        Reader reader(data);
        while (!reader.atEnd()) {
            const auto seq = reader.get<int64_t>();
            if (!reader.ok() || seq < 0)
                break;
            if (static_cast<size_t>(seq) >= undone.size())
                undone.resize(static_cast<size_t>(seq) + 1);
            undone[static_cast<size_t>(seq)] = true;
        }
    }

    QSqlQuery steps(db);
    steps.setForwardOnly(true);
    if (!check(steps, steps.prepare(QStringLiteral(
                          "SELECT first, data FROM steps WHERE run = ? ORDER BY first"))))
        return std::nullopt;
    steps.addBindValue(static_cast<qlonglong>(run.id));
    if (!check(steps, steps.exec()))
        return std::nullopt;
    while (steps.next()) {
        int64_t seq = steps.value(0).toLongLong();
        const QByteArray data = steps.value(1).toByteArray();
        Reader reader(data);
        const bool compact = !data.isEmpty() && static_cast<uint8_t>(data.front()) == kCompactSteps;
        if (compact)
            reader.get<uint8_t>();
        std::string previousSource;
        while (!reader.atEnd()) {
            JournalOp op;
            op.seq = seq++;
            if (compact) {
                readCompactStep(reader, previousSource, op);
                previousSource = op.source;
            } else {
                op.kind = static_cast<JournalOp::Kind>(reader.get<int32_t>());
                op.source = reader.getText();
                op.target = reader.getText();
                op.identity.exists = reader.get<uint8_t>() != 0;
                op.identity.device = reader.get<uint64_t>();
                op.identity.inode = reader.get<uint64_t>();
                op.identity.size = reader.get<int64_t>();
                op.identity.mtimeNs = reader.get<int64_t>();
                op.oldMtimeNs = reader.get<int64_t>();
            }
            if (!reader.ok())
                break;
            const bool taken = op.seq >= 0 && static_cast<size_t>(op.seq) < undone.size()
                && undone[static_cast<size_t>(op.seq)];
            if (!taken)
                run.ops.push_back(std::move(op));
        }
    }
    std::reverse(run.ops.begin(), run.ops.end());
    return run;
}

void RunJournal::markUndone(int64_t run, int64_t seq)
{
    if (!m_available)
        return;
    if (!m_pendingUndone.empty() && m_pendingUndoneRun != run)
        flush();
    m_pendingUndoneRun = run;
    put(m_pendingUndone, seq);
    commitIfDue();
}

} // namespace tarnvell::core
