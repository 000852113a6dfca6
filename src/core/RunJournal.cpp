/*
 * Records runs of file operations in an SQLite database, so that a finished run can be undone and
 * a run cut short can be settled at a later start. A run opens with its whole plan committed in
 * one durable transaction; the steps done are then gathered in a memory buffer and written as one
 * row per group, and the marks of steps taken back go the same way through a second buffer.
 * Reading decodes the groups in sequence order, fills in steps that went as planned from the
 * stored plan, and gives the steps back newest first. Several program instances may share the
 * database, so each run bears its owner's token, and that decides who may read, forget or take it
 * over. A failed statement turns the journal off, after which the methods do nothing or return
 * empty results.
 */
#include "core/RunJournal.h"

#include "core/JobState.h"
#include "platform/StateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QDateTime>

#include <algorithm>
#include <bit>
#include <atomic>
#include <cstring>
#include <cstdlib>

namespace tarnvell::core {

namespace {

// Makes a copy of the text, so the result does not depend on it afterwards. The larger buffers in
// flush() and beginRun() are bound with fromRawData() instead, and those must stay unchanged until
// their statement has run.
QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Appends the bytes of the value as they lie in memory, in the machine's own byte order and at the
// width of T. The reading side must therefore name the very same type: an int32_t written here
// takes four bytes and must come back through get<int32_t>().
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
    // After a failure this returns a zero value and does not move on, so a caller can read several
    // fields in a row and ask ok() once at the end before using them.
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
    // Looks at the next byte without consuming it, giving 0 at the end. readRun() needs this to
    // tell a range record, whose top bit is set, from a full step, whose first byte
    // readCompactStep() must still read itself.
    uint8_t peek() const
    {
        return m_pos < m_data.size() ? static_cast<uint8_t>(m_data[m_pos]) : 0;
    }
    // Reads seven bits a byte, lowest first, until a byte without its top bit. The bytes 0xAC 0x02
    // give 0x2C + (2 << 7) = 300. Data that ends early, or ten bytes that all have the top bit,
    // count as damage. An earlier failure is not looked at here, but it is not cleared either, so
    // ok() still tells of it.
    uint64_t getVarint()
    {
        uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (m_pos >= m_data.size())
                break;
            const auto byte = static_cast<uint8_t>(m_data[m_pos++]);
            value |= uint64_t{byte & 0x7fu} << shift;
            if ((byte & 0x80u) == 0)
                return value;
        }
        m_ok = false;
        return 0;
    }
    // Undoes the mapping of putSigned(): the lowest bit is the sign, so 0, 1, 2, 3 come back as 0,
    // -1, 1, -2.
    int64_t getSigned()
    {
        const uint64_t value = getVarint();
        return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
    }
    // Appends the next size bytes to text.
    void appendTo(std::string& text, uint64_t size)
    {
        // The size comes from the data and may be any 64-bit number when that is damaged.
        // Comparing it with what is left, rather than adding it to the position, keeps the test
        // from overflowing.
        if (!m_ok || size > static_cast<uint64_t>(m_data.size() - m_pos)) {
            m_ok = false;
            return;
        }
        text.append(m_data.constData() + m_pos, static_cast<size_t>(size));
        m_pos += static_cast<qsizetype>(size);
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
    // A reference, not a copy: the byte array must outlive the reader. Callers therefore keep the
    // column's value in a variable of its own or in a parameter while they read.
    const QByteArray& m_data;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

// A group of steps written in the compact form starts with this byte (the
// later form, 0xC3, also keeps each step's entry and the birth time); groups
// of the first form start with a step's kind (1 to 5).
constexpr uint8_t kCompactSteps = 0xC2;
constexpr uint8_t kEntrySteps = 0xC3;
// Groups of the form that keeps, of a step that went as the plan says, only
// its kind and entry: a run of such steps of consecutive entries is one range
// record (kPlannedRange | what it did << 3 | kind, first entry, count); any
// other step is written in full as in kEntrySteps, starting with its kind.
constexpr uint8_t kPlannedSteps = 0xC4;
// The top bit is free for this because the kinds that start a full step are small numbers. It is
// what lets range records and full steps stand mixed in one group.
constexpr uint8_t kPlannedRange = 0x80;
// What a step that went as planned did: the planned step itself, or one half
// of it through the entry's temporary name (temporaryName() of the run and
// the entry, in the folder of its source), or back from there to its source.
enum AsPlanned : uint8_t { Planned = 0, ToTemporary = 1, FromTemporary = 2, BackFromTemporary = 3 };
// A plan starts with this byte; the later form, 0xD2, is followed by the
// number of entries and keeps each field as its difference from the entry
// before.
constexpr uint8_t kPlanSteps = 0xD1;
constexpr uint8_t kDeltaPlanSteps = 0xD2;

// Bits of the second byte of an entry in the later plan form. With SameDevice the device number is
// left out and taken from the last entry that had an identity; SourceExists is read back only
// together with HasSourceIdentity.
enum PlanParts : uint8_t { SourceExists = 1, HasSourceIdentity = 2, SameDevice = 4 };

// Bits of the byte after a step's kind, telling which optional fields follow. HasBirth is written
// only along with HasIdentity, since the birth time is stored as the last field of the identity.
enum StepParts : uint8_t { HasIdentity = 1, HasOldTime = 2, HasBirth = 4 };

// The length of the start two texts share, compared eight bytes at a time:
// the paths of a run share their folder, the longest part of each.
size_t sharedStart(const std::string& a, const std::string& b)
{
    const size_t limit = std::min(a.size(), b.size());
    size_t shared = 0;
    // On a little-endian machine the first byte in memory is the lowest of the number, so the
    // lowest differing bit lies in the first differing byte. Texts that first differ at byte 3 of
    // a block have that bit between 24 and 31, and dividing by 8 gives 3. Other machines compare
    // byte by byte below.
    if constexpr (std::endian::native == std::endian::little) {
        for (; shared + 8 <= limit; shared += 8) {
            uint64_t x = 0;
            uint64_t y = 0;
            std::memcpy(&x, a.data() + shared, 8);
            std::memcpy(&y, b.data() + shared, 8);
            if (x != y)
                return shared + static_cast<size_t>(std::countr_zero(x ^ y) / 8);
        }
    }
    // Handles the last bytes, fewer than eight, that the block loop could not load without reading
    // past the end of the shorter text.
    while (shared < limit && a[shared] == b[shared])
        ++shared;
    return shared;
}

// A text as the length of the start it shares with an earlier one and the rest.
void putAfter(std::string& out, const std::string& earlier, const std::string& text)
{
    // For "/a/b1" after "/a/b0" this writes 4, 1 and then "1". The cut may fall inside a
    // multi-byte character, which does no harm because the bytes are joined again before the text
    // is used. The second length has to be a uint32_t, as getText() reads it together with the
    // rest.
    const size_t shared = sharedStart(earlier, text);
    put(out, static_cast<uint32_t>(shared));
    put(out, static_cast<uint32_t>(text.size() - shared));
    out.append(text, shared);
}

void putVarint(std::string& out, uint64_t value)
{
    // Ten bytes are enough for 64 bits at seven bits a byte: nine hold 63 bits and the tenth the
    // last one.
    char buffer[10];
    int size = 0;
    while (value >= 0x80) {
        buffer[size++] = static_cast<char>(value | 0x80);
        value >>= 7;
    }
    buffer[size++] = static_cast<char>(value);
    out.append(buffer, static_cast<size_t>(size));
}

void putSigned(std::string& out, int64_t value)
{
    // Maps numbers near zero, of either sign, to small unsigned ones: 0, -1, 1, -2 become 0, 1, 2,
    // 3. Without it a difference of -1 would have its high bits set and take ten bytes instead of
    // one.
    putVarint(out, (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63));
}

// The difference of two numbers, wrapping as unsigned numbers do (so never
// undefined), and its inverse.
template <class T> int64_t difference(T value, T earlier)
{
    // An inode number of 100 after 103 gives -3, which putSigned() stores in one byte. Going
    // through unsigned numbers keeps this defined even where the true difference does not fit a
    // signed one; plus() wraps back to the exact value.
    return static_cast<int64_t>(static_cast<uint64_t>(value) - static_cast<uint64_t>(earlier));
}
template <class T> T plus(T earlier, int64_t difference)
{
    // The cast to T drops the upper bits, so narrower types work too: an entry of -1 widens to all
    // ones, adding 1 wraps to 0, and 0 is what comes back as an int32_t.
    return static_cast<T>(static_cast<uint64_t>(earlier) + static_cast<uint64_t>(difference));
}

// putAfter() in variable-length numbers.
void putVarintAfter(std::string& out, const std::string& earlier, const std::string& text)
{
    const size_t shared = sharedStart(earlier, text);
    putVarint(out, shared);
    putVarint(out, text.size() - shared);
    out.append(text, shared);
}

// The birth time is not looked at here. writeEntryStep() leaves it out when nothing else is known
// of the file, while encodePlan() tests it in addition.
bool anyIdentity(const platform::FileIdentity& identity)
{
    return identity.exists || identity.device != 0 || identity.inode != 0 || identity.size != 0
        || identity.mtimeNs != 0;
}

// The order and widths of the fields must stay the same as in getIdentity(). Whether a birth time
// follows is not noted here: the reader learns it from the step's parts byte or from the form of
// the record.
void putIdentity(std::string& out, const platform::FileIdentity& identity, bool withBirth)
{
    put(out, static_cast<uint8_t>(identity.exists));
    put(out, identity.device);
    put(out, identity.inode);
    put(out, identity.size);
    put(out, identity.mtimeNs);
    if (withBirth)
        put(out, identity.birthNs);
}

// A read that runs out leaves zeros in the remaining fields, so the identity counts only once the
// caller has seen reader.ok().
void getIdentity(Reader& reader, platform::FileIdentity& identity, bool withBirth)
{
    identity.exists = reader.get<uint8_t>() != 0;
    identity.device = reader.get<uint64_t>();
    identity.inode = reader.get<uint64_t>();
    identity.size = reader.get<int64_t>();
    identity.mtimeNs = reader.get<int64_t>();
    if (withBirth)
        identity.birthNs = reader.get<int64_t>();
}

// One step, small: the source shares its folder with the step before it and
// the target mostly with the source, so only what follows the common start is
// kept, and the identity and the old time only when there are any. Writing the
// journal is most of what a run of quick renames adds, so fewer bytes are a
// quicker run. previousSource: the source of the step before in the same group
// (empty for the first).
void writeEntryStep(std::string& out, const std::string& previousSource, JournalOp::Kind kind,
                    int32_t entry, const std::string& source, const std::string& target,
                    const platform::FileIdentity& identity, int64_t oldMtimeNs)
{
    const bool hasIdentity = anyIdentity(identity);
    const bool hasBirth = hasIdentity && identity.birthNs != 0;
    put(out, static_cast<uint8_t>(kind));
    put(out, static_cast<uint8_t>((hasIdentity ? HasIdentity : 0)
                                  | (oldMtimeNs != 0 ? HasOldTime : 0) | (hasBirth ? HasBirth : 0)));
    put(out, entry);
    // The source is kept relative to the previous source and the target relative to this step's
    // own source. The reader must rebuild them in that order, as the target cannot be read before
    // the source is known.
    putAfter(out, previousSource, source);
    putAfter(out, source, target);
    if (hasIdentity)
        putIdentity(out, identity, hasBirth);
    if (oldMtimeNs != 0)
        put(out, oldMtimeNs);
}

// Reads what putAfter() wrote; false when it cannot be so.
bool getAfter(Reader& reader, const std::string& earlier, std::string& text)
{
    const auto shared = reader.get<uint32_t>();
    std::string rest = reader.getText();
    // A shared length longer than the earlier text cannot have been written by putAfter(). Failing
    // the reader, besides returning false, makes the caller's loop stop at this record.
    if (!reader.ok() || shared > earlier.size()) {
        reader.fail();
        return false;
    }
    text.assign(earlier, 0, shared);
    text += rest;
    return true;
}

// Reads what putVarintAfter() wrote; false when it cannot be so.
bool getVarintAfter(Reader& reader, const std::string& earlier, std::string& text)
{
    const uint64_t shared = reader.getVarint();
    const uint64_t rest = reader.getVarint();
    if (!reader.ok() || shared > earlier.size()) {
        reader.fail();
        return false;
    }
    // The length of the rest is not yet checked against the data, so at most 4096 bytes of it are
    // reserved ahead. A damaged length thus costs no large allocation before appendTo() refuses
    // it.
    text.reserve(static_cast<size_t>(shared + std::min<uint64_t>(rest, 4096)));
    text.assign(earlier, 0, static_cast<size_t>(shared));
    reader.appendTo(text, rest);
    return reader.ok();
}

// Compares the birth time as well. A range record keeps no identity and readRun() gives back the
// plan's, so a step that differs in any of these fields must be written in full or the difference
// would be lost.
bool sameIdentity(const platform::FileIdentity& a, const platform::FileIdentity& b)
{
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size
        && a.mtimeNs == b.mtimeNs && a.birthNs == b.birthNs;
}

// The length of the folder part of a path, its last slash included.
size_t folderLength(const std::string& path)
{
    // "/a/b.txt" gives 3, the length of "/a/". A name without a slash gives 0, so a temporary
    // built from it is a bare name as well.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// The entry's temporary (temporaryName()) in the folder of its source, in
// place of what text held.
void temporaryOf(std::string& text, const std::string& source, int64_t run, int32_t entry)
{
    text.assign(source, 0, folderLength(source));
    appendTemporaryName(text, run, entry);
}

// Reads a step of either compact form.
void readCompactStep(Reader& reader, const std::string& previousSource, JournalOp& op,
                     bool withEntry)
{
    // Used for the oldest compact form, which has no entry and leaves op.entry at its default, and
    // for full steps in both later forms. It reports nothing itself: the caller must look at
    // reader.ok() before it keeps the step.
    op.kind = static_cast<JournalOp::Kind>(reader.get<uint8_t>());
    const auto parts = reader.get<uint8_t>();
    if (withEntry)
        op.entry = reader.get<int32_t>();
    if (!getAfter(reader, previousSource, op.source) || !getAfter(reader, op.source, op.target))
        return;
    if (parts & HasIdentity)
        getIdentity(reader, op.identity, (parts & HasBirth) != 0);
    if (parts & HasOldTime)
        op.oldMtimeNs = reader.get<int64_t>();
}

// Entries follow one another, the files of a folder share its device and
// mostly have close inode numbers and times, and the targets of a run share
// their folder and most of their names: each field is kept as its difference
// from the entry before, in variable-length numbers (a third of the bytes of
// the earlier form, which the plan's one durable commit writes and a later
// run's start frees again).
std::string encodePlan(const PlannedRun& plan)
{
    std::string out;
    out.reserve(plan.steps.size() * 48 + 16);
    put(out, kDeltaPlanSteps);
    putVarint(out, plan.steps.size());
    // The earlier paths are held by pointer to spare a copy per step. They point into plan.steps,
    // which does not change during the loop, and at first to this empty text, so the first entry
    // shares nothing.
    static const std::string none;
    const std::string* previousSource = &none;
    const std::string* previousTarget = &none;
    int32_t previousEntry = -1;
    platform::FileIdentity previous;
    for (const PlannedStep& step : plan.steps) {
        const platform::FileIdentity& identity = step.sourceIdentity;
        const bool hasIdentity = anyIdentity(identity) || identity.birthNs != 0;
        const bool sameDevice = identity.device == previous.device;
        put(out, step.marks);
        put(out, static_cast<uint8_t>((identity.exists ? SourceExists : 0)
                                      | (hasIdentity ? HasSourceIdentity : 0)
                                      | (sameDevice ? SameDevice : 0)));
        // Entries normally follow one another, so the difference is stored less one: entry 0 after
        // the starting -1 gives 0, entry 4 after 3 gives 0, and entry 6 after 3 gives 2. The
        // decoder adds the one back.
        putSigned(out, difference(step.entry, previousEntry) - 1);
        putVarintAfter(out, *previousSource, step.source);
        // Compared with the previous target, unlike in the older plan form, which kept the target
        // relative to its own source. decodePlan() keeps both ways apart by the form byte.
        putVarintAfter(out, *previousTarget, step.target);
        if (hasIdentity) {
            if (!sameDevice)
                putVarint(out, identity.device);
            putSigned(out, difference(identity.inode, previous.inode));
            putSigned(out, identity.size);
            putSigned(out, difference(identity.mtimeNs, previous.mtimeNs));
            putSigned(out, difference(identity.birthNs, previous.birthNs));
            // Moves on only for a step that has an identity, so a step without one does not reset
            // the base of the differences. decodePlan() has to do exactly the same, or the numbers
            // after such a step come out wrong.
            previous = identity;
        }
        previousEntry = step.entry;
        previousSource = &step.source;
        previousTarget = &step.target;
    }
    return out;
}

// Returns the entries read before any damage, or nothing for an unknown first byte, without
// reporting an error. Callers that look up an entry must therefore check that it is there, as
// readRun() does for range records.
std::vector<PlannedStep> decodePlan(const QByteArray& data)
{
    std::vector<PlannedStep> steps;
    Reader reader(data);
    const uint8_t form = reader.get<uint8_t>();
    if (form != kPlanSteps && form != kDeltaPlanSteps)
        return steps;
    if (form == kDeltaPlanSteps) {
        // Each entry takes a few bytes at least: a damaged count reserves no more.
        const uint64_t count = reader.getVarint();
        steps.reserve(static_cast<size_t>(std::min<uint64_t>(count, data.size() / 4)));
    }
    std::string previousSource;
    std::string previousTarget;
    int32_t previousEntry = -1;
    platform::FileIdentity previous;
    while (!reader.atEnd()) {
        PlannedStep step;
        step.marks = reader.get<uint8_t>();
        if (form == kPlanSteps) {
            step.entry = reader.get<int32_t>();
            if (!getAfter(reader, previousSource, step.source)
                || !getAfter(reader, step.source, step.target))
                break;
            getIdentity(reader, step.sourceIdentity, true);
        } else {
            const auto parts = reader.get<uint8_t>();
            // The reads from here on must follow the order in which encodePlan() writes, since
            // each number takes as many bytes as it needs and nothing marks where a field begins.
            step.entry = plus(plus(previousEntry, reader.getSigned()), int64_t{1});
            if (!getVarintAfter(reader, previousSource, step.source)
                || !getVarintAfter(reader, previousTarget, step.target))
                break;
            if (parts & HasSourceIdentity) {
                platform::FileIdentity& identity = step.sourceIdentity;
                identity.exists = (parts & SourceExists) != 0;
                identity.device = (parts & SameDevice) ? previous.device : reader.getVarint();
                identity.inode = plus(previous.inode, reader.getSigned());
                identity.size = reader.getSigned();
                identity.mtimeNs = plus(previous.mtimeNs, reader.getSigned());
                identity.birthNs = plus(previous.birthNs, reader.getSigned());
                previous = identity;
            }
        }
        // Drops an entry that was only partly read. Nothing after it could be decoded either,
        // because the later differences build on it.
        if (!reader.ok())
            break;
        previousEntry = step.entry;
        previousSource = step.source;
        previousTarget = step.target;
        steps.push_back(std::move(step));
    }
    return steps;
}

// Wall-clock time, since the start of a run is later compared with the times of files on the disk;
// a monotonic clock could not serve for that.
int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

QString RunJournal::defaultPath()
{
    // An unset, empty or relative value is passed over in favour of .local/state under the home
    // folder, so the journal's place does not depend on the current folder.
    QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/tarnvell/journal.sqlite");
}

RunJournal::RunJournal(const QString& path)
{
    // Qt keeps database connections by name for the whole process, so each journal object takes a
    // number of its own. Under a shared name a second journal would replace the connection of the
    // first.
    static std::atomic<int> connections{0};
    m_connection = QStringLiteral("tarnvell-journal-%1").arg(++connections);
    const QString folder = QFileInfo(path).absolutePath();
    m_folder = QFile::encodeName(folder).toStdString();
    // SQLite also reads the -wal and -shm files that lie beside the database, so they have to pass
    // the same test as the database file before it is opened.
    const std::string file = QFile::encodeName(path).toStdString();
    std::string whyNot;
    // A journal someone else could have written is never read.
    if (!platform::preparePrivateFolder(m_folder, &whyNot)
        || !platform::isPrivateFileOrMissing(file, &whyNot)
        || !platform::isPrivateFileOrMissing(file + "-wal", &whyNot)
        || !platform::isPrivateFileOrMissing(file + "-shm", &whyNot)) {
        qWarning("journal: %s", whyNot.c_str());
        // No callback can have been set during construction, so this just leaves the journal off.
        // setOnUnavailable() makes up for it by calling a callback given later at once.
        fail();
        return;
    }
    m_instance = std::make_unique<platform::InstanceMark>(m_folder);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        // A statement waits up to 200 ms for another instance's lock. One that still finds the
        // database locked counts as failed, and check() then turns the journal off.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=200"));
        if (!db.open()) {
            fail();
            return;
        }
    }
    // Has to come before the statements below, because exec() refuses to run anything while the
    // journal is unavailable.
    m_available = true;
    // A damaged file fails at the first statement that reads it.
    // A new file has SQLite's small pages: each commit writes every page it
    // changed to the write-ahead log, and the marks of a quick run are a few
    // bytes a group (journals from before keep the large pages they have).
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL"))
        || !exec(QStringLiteral("PRAGMA synchronous=NORMAL"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS runs(id INTEGER PRIMARY KEY, "
                                "mode INTEGER NOT NULL, ended INTEGER NOT NULL DEFAULT 0)"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS steps(run INTEGER NOT NULL, "
                                "first INTEGER NOT NULL, data BLOB NOT NULL, "
                                "PRIMARY KEY(run, first))"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS undone(run INTEGER NOT NULL, "
                                "data BLOB NOT NULL)"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS plans(run INTEGER PRIMARY KEY, "
                                "data BLOB NOT NULL)"))
        || !exec(QStringLiteral("CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, "
                                "value INTEGER NOT NULL)"))
        || !exec(QStringLiteral("PRAGMA quick_check")))
        return;
    // Journals from before plans get the columns a run has now.
    {
        QSqlQuery columns(QSqlDatabase::database(m_connection, false));
        if (!check(columns, columns.exec(QStringLiteral("PRAGMA table_info(runs)"))))
            return;
        QStringList have;
        while (columns.next())
            have << columns.value(1).toString();
        // A new database gets these columns here too, as the CREATE TABLE above names only the
        // first three. The NOT NULL ones need their defaults, since SQLite does not otherwise add
        // such a column to a table; runs already there take those values.
        const std::pair<const char*, const char*> wanted[] = {
            {"owner", "TEXT NOT NULL DEFAULT ''"},
            {"started", "INTEGER NOT NULL DEFAULT 0"},
            {"folder", "BLOB"},
            {"stamp", "INTEGER NOT NULL DEFAULT 0"},
        };
        for (const auto& [name, type] : wanted)
            if (!have.contains(QLatin1String(name))
                && !exec(QStringLiteral("ALTER TABLE runs ADD COLUMN %1 %2")
                             .arg(QLatin1String(name), QLatin1String(type))))
                return;
    }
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
    if (m_available) {
        // endRun() flushes as well, but returns at once when no run is open. Undo marks can be
        // waiting without an open run, and they would be lost without this call.
        flush();
        endRun();
    }
    // The prepared statements, and then the local database handle in its own block, must be gone
    // before removeDatabase(), or Qt finds the connection still in use.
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
    // Covers a failure from before the callback was set. Together with m_notified this means the
    // callback runs at most once, whether it comes from here or from fail().
    if (!m_available && !m_notified && m_onUnavailable) {
        m_notified = true;
        m_onUnavailable();
    }
}

// Drops what was still waiting, as it cannot be written any more. m_run is left as it is: record()
// and flush() look at m_available, and endRun() resets it later.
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

// Hands the result through, so callers can chain statements with || and leave at the first
// failure. By the time it returns false the journal is already off.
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
    // On a damaged database this statement may itself succeed and describe the damage in its rows.
    // So the first row must read "ok"; a successful execution alone says nothing.
    if (ok && statement.startsWith(QStringLiteral("PRAGMA quick_check"))) {
        if (!query.next() || query.value(0).toString() != QStringLiteral("ok")) {
            fail();
            return false;
        }
    }
    return ok;
}

// This instance's own token is answered without asking the platform. m_instance is null when the
// constructor refused the folder.
bool RunJournal::instanceRunning(const std::string& token) const
{
    if (m_instance != nullptr && token == m_instance->token())
        return true;
    return platform::InstanceMark::running(m_folder, token);
}

void RunJournal::flush()
{
    if (!m_available)
        return;
    m_sinceCommit.start();
    if (!m_pendingSteps.empty()) {
        QSqlQuery& q = *m_insertSteps;
        // The waiting steps are filed under the current m_run, so they must be flushed before it
        // changes; endRun() does that, and beginRun() calls endRun() first. The row's second key
        // is the sequence number of the first step in the group, from which readRun() counts on.
        q.bindValue(0, static_cast<qlonglong>(m_run));
        q.bindValue(1, static_cast<qlonglong>(m_pendingFirst));
        // Bound without a copy: the buffer stays as it is until the statement ran.
        q.bindValue(2, QByteArray::fromRawData(m_pendingSteps.data(),
                                               static_cast<qsizetype>(m_pendingSteps.size())));
        const bool ok = q.exec();
        // Cleared after a failure too, since check() then gives up the journal anyway. An empty
        // buffer is also the sign for record() to start a new group with its form byte.
        m_pendingSteps.clear();
        if (!check(q, ok))
            return;
    }
    if (!m_pendingUndone.empty()) {
        QSqlQuery& q = *m_insertUndone;
        // The undo marks carry a run number of their own, because the run being undone need not be
        // the one that is open, and usually none is.
        q.bindValue(0, static_cast<qlonglong>(m_pendingUndoneRun));
        q.bindValue(1, bytes(m_pendingUndone));
        m_pendingUndone.clear();
        check(q, q.exec());
    }
}

void RunJournal::commitIfDue()
{
    // The clock is read once per group of steps: a step takes a few
    // microseconds, reading the clock a good part of that.
    if (m_commitIntervalMs > 0 && (++m_stepsSinceLook % 16) != 0)
        return;
    // With an interval of 0 the test above lets each call through and this one holds, so each step
    // is written at once. With a longer interval the time is looked at on each 16th call. There is
    // no timer: steps recorded before a pause wait for a later call or an explicit flush().
    if (m_sinceCommit.elapsed() >= m_commitIntervalMs)
        flush();
}

int64_t RunJournal::beginRun(const PlannedRun& plan)
{
    // Closes a run still open, which writes its last steps under its own number. Any failure
    // further on returns 0 and leaves m_run at 0, so record() then ignores the steps of the new
    // run.
    endRun();
    m_run = 0;
    if (!m_available)
        return 0;
    const std::string token = m_instance != nullptr ? m_instance->token() : std::string();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);

    // Which earlier runs go: this instance's own, and those of instances that
    // are gone, unless one never ended and still waits to be settled.
    std::vector<qlonglong> forgotten;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!check(query, query.exec(QStringLiteral("SELECT id, owner, ended FROM runs"))))
            return 0;
        while (query.next()) {
            const std::string owner = query.value(1).toString().toStdString();
            const bool ended = query.value(2).toInt() != 0;
            // Ended means 1 or 2 here. A run taken over by takeInterruptedRuns() bears this
            // instance's token from then on, so it is forgotten as well when the next run begins.
            if (owner == token || (ended && !instanceRunning(owner)))
                forgotten.push_back(query.value(0).toLongLong());
        }
    }
    // The plan reaches the disk before the first file is touched; the marks
    // that follow need not (a lost mark is found again on the disk).
    const std::string encoded = encodePlan(plan);
    // SQLite does not let the synchronous level change inside a transaction, so it is set before
    // BEGIN and put back after COMMIT. IMMEDIATE takes the write lock now, so no other instance
    // can draw the same run id between the reading of the counter and the insert.
    if (!exec(QStringLiteral("PRAGMA synchronous=FULL")) || !exec(QStringLiteral("BEGIN IMMEDIATE")))
        return 0;
    // Runs its statement directly instead of through exec(): the failure that leads here has
    // already turned the journal off, and exec() would refuse. The returned 0 lets callers leave
    // in one line.
    auto rollBack = [this] {
        QSqlQuery(QSqlDatabase::database(m_connection, false)).exec(QStringLiteral("ROLLBACK"));
        return int64_t{0};
    };
    QSqlQuery query(db);
    for (const qlonglong id : forgotten)
        for (const char* table : {"steps", "undone", "plans"}) {
            if (!check(query, query.prepare(QStringLiteral("DELETE FROM %1 WHERE run = ?")
                                                .arg(QLatin1String(table)))))
                return rollBack();
            query.addBindValue(id);
            if (!check(query, query.exec()))
                return rollBack();
        }
    for (const qlonglong id : forgotten) {
        if (!check(query, query.prepare(QStringLiteral("DELETE FROM runs WHERE id = ?"))))
            return rollBack();
        query.addBindValue(id);
        if (!check(query, query.exec()))
            return rollBack();
    }
    // Ids are never given twice, also when every run was forgotten.
    int64_t id = 1;
    if (!check(query, query.exec(QStringLiteral(
                          "SELECT max(coalesce((SELECT value FROM counters WHERE name = 'run'), 0), "
                          "coalesce((SELECT max(id) FROM runs), 0))")))
        || !query.next())
        return rollBack();
    // With the counter at 7 and all runs deleted, the next id is 8; the highest id in the table
    // counts for a journal that has no counter yet. Temporary file names are made from the run's
    // id, so a repeated id would make an old leftover look like the new run's.
    id = query.value(0).toLongLong() + 1;
    if (!check(query, query.prepare(QStringLiteral(
                          "INSERT OR REPLACE INTO counters(name, value) VALUES('run', ?)"))))
        return rollBack();
    query.addBindValue(static_cast<qlonglong>(id));
    if (!check(query, query.exec()))
        return rollBack();
    // The column ended starts at 0. endRun() sets it to 1, and settleInterruptedRun() sets it to 2
    // for a run that was cut short and then settled.
    if (!check(query, query.prepare(QStringLiteral("INSERT INTO runs(id, mode, ended, owner, "
                                                   "started, folder, stamp) "
                                                   "VALUES(?, ?, 0, ?, ?, ?, ?)"))))
        return rollBack();
    query.addBindValue(static_cast<qlonglong>(id));
    query.addBindValue(plan.mode);
    query.addBindValue(QString::fromStdString(token));
    query.addBindValue(static_cast<qlonglong>(nowMs()));
    query.addBindValue(bytes(plan.sourceFolder));
    query.addBindValue(plan.stampMode);
    if (!check(query, query.exec()))
        return rollBack();
    if (!check(query, query.prepare(QStringLiteral("INSERT INTO plans(run, data) VALUES(?, ?)"))))
        return rollBack();
    query.addBindValue(static_cast<qlonglong>(id));
    query.addBindValue(QByteArray::fromRawData(encoded.data(), static_cast<qsizetype>(encoded.size())));
    if (!check(query, query.exec()))
        return rollBack();
    query.finish();
    if (!exec(QStringLiteral("COMMIT")) || !exec(QStringLiteral("PRAGMA synchronous=NORMAL")))
        return 0;
    m_run = id;
    // Only the address is kept, so the caller's plan must stay alive and unchanged until endRun().
    // asPlanned() reads it for each recorded step.
    m_plan = &plan;
    m_nextSeq = 0;
    // These stay set after endRun() clears m_run. They let glance() answer for the run just
    // finished, and lastRunId() prefer it, without decoding its steps.
    m_ownRun = id;
    m_ownMode = plan.mode;
    m_ownSteps = 0;
    m_ownUndone = 0;
    m_ownKnown = true;
    // Room for the steps of one commit interval of quick renames, so the
    // buffer does not grow (and copy itself) while the run goes.
    m_pendingSteps.reserve(size_t{1} << 20);
    m_sinceCommit.start();
    return id;
}

// Tells how a step relates to its plan entry, as an AsPlanned value, or -1 if it must be written
// in full. A match has to be exact in paths and identity, because the range record keeps neither.
int RunJournal::asPlanned(JournalOp::Kind kind, int32_t entry, const std::string& source,
                          const std::string& target, const platform::FileIdentity& identity,
                          int64_t oldMtimeNs)
{
    // A range record has no room for an old time and just three bits for the kind, hence 0 to 7.
    if (m_plan == nullptr || oldMtimeNs != 0 || kind < 0 || kind > 7 || entry < 0
        || static_cast<size_t>(entry) >= m_plan->steps.size())
        return -1;
    const PlannedStep& step = m_plan->steps[static_cast<size_t>(entry)];
    // The entry must also be its own index in the plan, since readRun() finds the planned step by
    // that index.
    if (step.entry != entry || !sameIdentity(identity, step.sourceIdentity))
        return -1;
    if (source == step.source) {
        if (target == step.target)
            return Planned;
        temporaryOf(m_temporary, step.source, m_run, entry);
        return target == m_temporary ? ToTemporary : -1;
    }
    // The remaining possibilities begin at the entry's temporary name. m_temporary is a member so
    // that its memory is used again from step to step.
    temporaryOf(m_temporary, step.source, m_run, entry);
    if (source != m_temporary)
        return -1;
    if (target == step.target)
        return FromTemporary;
    return target == step.source ? BackFromTemporary : -1;
}

void RunJournal::record(JournalOp::Kind kind, int32_t entry, const std::string& source,
                        const std::string& target, const platform::FileIdentity& identity,
                        int64_t oldMtimeNs)
{
    if (m_run == 0 || !m_available)
        return;
    std::string& out = m_pendingSteps;
    // Each group is decoded on its own, so it starts with the form byte and with no previous
    // source or open range carried over from the group before.
    if (out.empty()) {
        m_pendingFirst = m_nextSeq;
        put(out, kPlannedSteps);
        m_previousSource.clear();
        m_rangeAt = std::string::npos;
    }
    ++m_nextSeq;
    ++m_ownSteps;
    const int planned = asPlanned(kind, entry, source, target, identity, oldMtimeNs);
    if (planned >= 0) {
        // Bits 0 to 2 hold the kind, the bits from 3 on what was done, and bit 7 marks a range.
        // Kind 2 with FromTemporary gives 0x80 | 2 << 3 | 2 = 0x92.
        const auto tag = static_cast<uint8_t>(kPlannedRange | planned << 3 | kind);
        if (m_rangeAt != std::string::npos && tag == m_rangeTag && entry == m_rangeNext) {
            ++m_rangeNext;
            ++m_rangeCount;
            // Raises the count inside the buffer, past the one-byte tag and the four-byte first
            // entry. Entries 4, 5 and 6 done alike thus stay one record of nine bytes, with first
            // 4 and count 3. The copy is bytewise because that place is not aligned.
            std::memcpy(out.data() + m_rangeAt + 1 + sizeof(int32_t), &m_rangeCount,
                        sizeof m_rangeCount);
        } else {
            m_rangeAt = out.size();
            m_rangeTag = tag;
            m_rangeNext = entry + 1;
            m_rangeCount = 1;
            put(out, tag);
            put(out, entry);
            put(out, m_rangeCount);
        }
    } else {
        // Closes the open range. Sequence numbers follow the order of the records, so a later
        // planned step counted into a range from before this one would shift the numbers and upset
        // the order of undoing.
        m_rangeAt = std::string::npos;
        writeEntryStep(out, m_previousSource, kind, entry, source, target, identity, oldMtimeNs);
        // Changed by full steps only and not by range records, just as readRun() does it. If the
        // two sides differed, the shared starts would be taken from the wrong text.
        m_previousSource = source;
    }
    commitIfDue();
}

void RunJournal::endRun()
{
    if (m_run == 0)
        return;
    // Must run while m_run still names this run, because flush() files the waiting steps under it.
    flush();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (m_available
        && check(query, query.prepare(QStringLiteral("UPDATE runs SET ended = 1 WHERE id = ?")))) {
        query.addBindValue(static_cast<qlonglong>(m_run));
        check(query, query.exec());
    }
    // Done also when the journal has failed, so that nothing goes on using the caller's plan after
    // the run.
    m_run = 0;
    m_plan = nullptr;
}

std::optional<JournalRun> RunJournal::lastRun()
{
    const int64_t chosen = lastRunId();
    if (chosen == 0)
        return std::nullopt;
    return readRun(chosen, true);
}

// Reads one column, without the plan or the steps, so it stays cheap for a large run. It gives 0
// when the journal is off, the id is 0 or no such run exists.
int32_t RunJournal::runMode(int64_t run)
{
    if (!m_available || run == 0)
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!check(query, query.prepare(QStringLiteral("SELECT mode FROM runs WHERE id = ?"))))
        return 0;
    query.addBindValue(static_cast<qlonglong>(run));
    if (!check(query, query.exec()) || !query.next())
        return 0;
    return query.value(0).toInt();
}

// Goes through the runs from the newest id down. The last run begun by this object wins even if a
// newer one exists; failing that, the newest run that bears this instance's token or whose owner
// no longer runs. Runs of other live instances are passed over.
int64_t RunJournal::lastRunId()
{
    if (!m_available)
        return 0;
    flush();
    const std::string token = m_instance != nullptr ? m_instance->token() : std::string();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!check(query, query.exec(QStringLiteral("SELECT id, owner FROM runs ORDER BY id DESC"))))
        return 0;
    int64_t chosen = 0;
    int64_t newestLeft = 0;
    while (query.next()) {
        const int64_t id = query.value(0).toLongLong();
        const std::string owner = query.value(1).toString().toStdString();
        if (id == m_ownRun) {
            chosen = id;
            break;
        }
        if (newestLeft == 0 && (owner == token || !instanceRunning(owner)))
            newestLeft = id;
    }
    if (chosen == 0 && m_ownRun != 0 && m_ownKnown)
        return 0; // this instance's run is gone: nothing of another's
    return chosen != 0 ? chosen : newestLeft;
}

std::optional<RunJournal::Glance> RunJournal::glance()
{
    if (!m_available)
        return std::nullopt;
    // Answers from memory when the own run is closed and nothing of it was taken back. After a
    // first undo mark it is no longer known here whether steps are left, so the run is read.
    if (m_ownKnown && m_ownUndone == 0 && m_run == 0 && m_ownRun != 0)
        return Glance{m_ownMode, m_ownSteps > 0};
    std::optional<JournalRun> run = lastRun();
    if (!run)
        return std::nullopt;
    return Glance{run->mode, !run->ops.empty()};
}

// A run without a stored plan gives an empty list, and so does a failed query. Range records of
// such a run cannot be resolved and end the reading of their group.
std::vector<PlannedStep> RunJournal::readPlan(int64_t id)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    if (!check(query, query.prepare(QStringLiteral("SELECT data FROM plans WHERE run = ?"))))
        return {};
    query.addBindValue(static_cast<qlonglong>(id));
    if (!check(query, query.exec()) || !query.next())
        return {};
    return decodePlan(query.value(0).toByteArray());
}

// With onlyLeft, steps marked as undone and placed copies that belong to a move are left out;
// without it all recorded steps come back, as settling needs. A caller that has decoded the plan
// already passes it in, otherwise it is read when first needed.
std::optional<JournalRun> RunJournal::readRun(int64_t id, bool onlyLeft,
                                              const std::vector<PlannedStep>* plan)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!check(query, query.prepare(QStringLiteral(
                          "SELECT mode, started, folder, ended FROM runs WHERE id = ?"))))
        return std::nullopt;
    query.addBindValue(static_cast<qlonglong>(id));
    if (!check(query, query.exec()) || !query.next())
        return std::nullopt;
    JournalRun run;
    run.id = id;
    run.mode = query.value(0).toInt();
    run.startedMs = query.value(1).toLongLong();
    run.folder = query.value(2).toByteArray().toStdString();
    run.interrupted = query.value(3).toInt() == 2;

    std::vector<bool> undone;
    if (onlyLeft) {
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
                // The marks may come in any order, so the table grows to the highest number seen.
                // After a mark for step 5 it has six places.
                if (static_cast<size_t>(seq) >= undone.size())
                    undone.resize(static_cast<size_t>(seq) + 1);
                undone[static_cast<size_t>(seq)] = true;
            }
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
    // Filled for moves already taken back too, before the test for undone steps. Otherwise the
    // placed copy of an undone move would show up again as a step left to undo.
    std::vector<int32_t> movedEntries;
    auto taken = [&](int64_t seq) {
        return seq >= 0 && static_cast<size_t>(seq) < undone.size()
            && undone[static_cast<size_t>(seq)];
    };
    auto add = [&](JournalOp& op) {
        if (op.kind == JournalOp::Move && op.entry >= 0)
            movedEntries.push_back(op.entry);
        if (!taken(op.seq))
            run.ops.push_back(std::move(op));
    };
    // Read when a step marked as planned is wanted (not for steps taken back).
    std::vector<PlannedStep> readPlan;
    const std::vector<PlannedStep>* planned = plan;
    while (steps.next()) {
        // Each row names the number of its first step, so a damaged group loses its own remaining
        // steps but does not shift the numbers of the groups after it.
        int64_t seq = steps.value(0).toLongLong();
        const QByteArray data = steps.value(1).toByteArray();
        Reader reader(data);
        // Groups of the first form have no form byte: they begin with the kind as a 32-bit number.
        // That is why the byte is looked at first and consumed only for the compact forms.
        const uint8_t form = data.isEmpty() ? 0 : static_cast<uint8_t>(data.front());
        const bool compact = form == kCompactSteps || form == kEntrySteps || form == kPlannedSteps;
        if (compact)
            reader.get<uint8_t>();
        std::string previousSource;
        while (!reader.atEnd()) {
            if (form == kPlannedSteps && (reader.peek() & kPlannedRange) != 0) {
                const auto tag = reader.get<uint8_t>();
                const auto first = reader.get<int32_t>();
                const auto count = reader.get<uint32_t>();
                const auto kind = static_cast<JournalOp::Kind>(tag & 7);
                // Taking four bits leaves the range mark, now at bit 4, out: 0x92 >> 3 is 0x12,
                // and 0x12 & 0xf is 2, FromTemporary. Values above BackFromTemporary are treated
                // as damage.
                const int what = (tag >> 3) & 0xf;
                if (!reader.ok() || what > BackFromTemporary) {
                    reader.fail();
                    break;
                }
                // The sequence number moves on for steps already undone as well, since continue
                // still runs the loop's step. A range from number 10 with number 11 undone yields
                // the steps 10 and 12.
                for (uint32_t i = 0; i < count; ++i, ++seq) {
                    const int64_t entry = int64_t{first} + i;
                    if (kind == JournalOp::Move)
                        movedEntries.push_back(static_cast<int32_t>(entry));
                    if (taken(seq))
                        continue;
                    if (planned == nullptr) {
                        readPlan = this->readPlan(id);
                        planned = &readPlan;
                    }
                    // Stops at an entry the plan does not have at that index, as after a plan cut
                    // short by damage. Guessing the paths here would have undo act on the wrong
                    // files.
                    if (entry < 0 || static_cast<uint64_t>(entry) >= planned->size()
                        || (*planned)[static_cast<size_t>(entry)].entry != entry) {
                        reader.fail();
                        break;
                    }
                    const PlannedStep& step = (*planned)[static_cast<size_t>(entry)];
                    JournalOp op;
                    op.seq = seq;
                    op.kind = kind;
                    op.entry = step.entry;
                    op.identity = step.sourceIdentity;
                    std::string temporary;
                    // The name is not stored but built again from the run's id and the entry, so
                    // appendTemporaryName() must go on giving the same names for journals already
                    // written.
                    if (what != Planned)
                        temporaryOf(temporary, step.source, id, step.entry);
                    op.source = what == Planned || what == ToTemporary ? step.source : temporary;
                    op.target = what == Planned || what == FromTemporary ? step.target
                        : what == ToTemporary                            ? temporary
                                                                         : step.source;
                    run.ops.push_back(std::move(op));
                }
                if (!reader.ok())
                    break;
                continue;
            }
            JournalOp op;
            op.seq = seq++;
            if (compact) {
                // Full steps in a kPlannedSteps group have the layout of kEntrySteps, so all
                // compact forms but the first carry the entry.
                readCompactStep(reader, previousSource, op, form != kCompactSteps);
                previousSource = op.source;
            } else {
                op.kind = static_cast<JournalOp::Kind>(reader.get<int32_t>());
                op.source = reader.getText();
                op.target = reader.getText();
                getIdentity(reader, op.identity, false);
                op.oldMtimeNs = reader.get<int64_t>();
            }
            // Discards a step that was partly read, and with it the rest of the group, where the
            // next step's start is unknown.
            if (!reader.ok())
                break;
            add(op);
        }
    }
    // A copy placed by a move whose source then went is that move's.
    if (onlyLeft && !movedEntries.empty()) {
        // Sorted for the binary search below, which keeps a large run of moves from being searched
        // from end to end for each placed step.
        std::sort(movedEntries.begin(), movedEntries.end());
        std::erase_if(run.ops, [&](const JournalOp& op) {
            return op.kind == JournalOp::Placed
                && std::binary_search(movedEntries.begin(), movedEntries.end(), op.entry);
        });
    }
    // Newest first, the order in which undo must take steps back: a file renamed through a
    // temporary name has to return there before it can go back to its old name.
    std::reverse(run.ops.begin(), run.ops.end());
    return run;
}

void RunJournal::markUndone(int64_t run, int64_t seq)
{
    if (!m_available)
        return;
    // The buffer holds bare sequence numbers and a single run id for all of them, so the marks of
    // another run are written out before the id changes.
    if (!m_pendingUndone.empty() && m_pendingUndoneRun != run)
        flush();
    if (run == m_ownRun)
        ++m_ownUndone;
    m_pendingUndoneRun = run;
    // Eight bytes a mark, without a header; readRun() reads them back as int64_t until the data
    // ends.
    put(m_pendingUndone, seq);
    commitIfDue();
}

std::vector<InterruptedRun> RunJournal::takeInterruptedRuns()
{
    std::vector<InterruptedRun> taken;
    if (!m_available || m_instance == nullptr)
        return taken;
    flush();
    const QString token = QString::fromStdString(m_instance->token());
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    std::vector<std::pair<int64_t, QString>> candidates;
    {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!check(query, query.exec(QStringLiteral(
                              "SELECT id, owner FROM runs WHERE ended = 0 ORDER BY id"))))
            return taken;
        while (query.next()) {
            const QString owner = query.value(1).toString();
            // An open run with this instance's own token is still under way and not interrupted.
            // The candidates are collected first, so that the query is finished before the updates
            // below begin.
            if (owner != token && !instanceRunning(owner.toStdString()))
                candidates.emplace_back(query.value(0).toLongLong(), owner);
        }
    }
    for (const auto& [id, owner] : candidates) {
        // Taken over in one statement: two instances starting together never
        // both settle one run.
        QSqlQuery claim(db);
        // Naming the old owner in the condition makes a second claim change no row, and that run
        // is skipped. The run stays at ended = 0 until it is settled, so if this instance is
        // killed before then, a later start finds a dead owner and takes the run again.
        if (!check(claim, claim.prepare(QStringLiteral(
                              "UPDATE runs SET owner = ? WHERE id = ? AND owner = ? AND ended = 0"))))
            return taken;
        claim.addBindValue(token);
        claim.addBindValue(static_cast<qlonglong>(id));
        claim.addBindValue(owner);
        if (!check(claim, claim.exec()) || claim.numRowsAffected() != 1)
            continue;
        InterruptedRun run;
        run.id = id;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The LEFT JOIN still returns a run that has no plan row; its plan is then empty.
        if (!check(query, query.prepare(QStringLiteral(
                              "SELECT runs.mode, runs.stamp, runs.started, runs.folder, plans.data "
                              "FROM runs LEFT JOIN plans ON plans.run = runs.id WHERE runs.id = ?"))))
            return taken;
        query.addBindValue(static_cast<qlonglong>(id));
        if (!check(query, query.exec()) || !query.next())
            continue;
        run.mode = query.value(0).toInt();
        run.stampMode = query.value(1).toInt();
        run.startedMs = query.value(2).toLongLong();
        run.folder = query.value(3).toByteArray().toStdString();
        run.plan = decodePlan(query.value(4).toByteArray());
        if (std::optional<JournalRun> marked = readRun(id, false, &run.plan)) {
            run.marked = std::move(marked->ops);
            // readRun() gives newest first, while settling goes through the marks in the order
            // they were made, where a later mark of an entry replaces the earlier one.
            std::reverse(run.marked.begin(), run.marked.end());
        }
        taken.push_back(std::move(run));
    }
    return taken;
}

void RunJournal::settleInterruptedRun(int64_t run, const std::vector<JournalOp>& found,
                                      const std::vector<int64_t>& withdrawn)
{
    if (!m_available)
        return;
    flush();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!exec(QStringLiteral("BEGIN IMMEDIATE")))
        return;
    QSqlQuery query(db);
    if (!found.empty()) {
        // The next sequence number: past every step the run has.
        int64_t first = 0;
        // Counts the undone steps too. With steps 0 to 4 recorded the new group starts at 5; if
        // number 4 were left out for being undone, a new step could get that number and its undone
        // mark as well.
        if (std::optional<JournalRun> all = readRun(run, false))
            for (const JournalOp& op : all->ops)
                first = std::max(first, op.seq + 1);
        std::string data;
        // Written in full even where a step matches the plan, as these steps carry identities
        // found on the disk. The group starts with an empty previous source, as the reader
        // expects.
        put(data, kEntrySteps);
        std::string previous;
        for (const JournalOp& op : found) {
            writeEntryStep(data, previous, op.kind, op.entry, op.source, op.target, op.identity,
                           op.oldMtimeNs);
            previous = op.source;
        }
        if (!check(query, query.prepare(QStringLiteral(
                              "INSERT INTO steps(run, first, data) VALUES(?, ?, ?)"))))
            return;
        query.addBindValue(static_cast<qlonglong>(run));
        query.addBindValue(static_cast<qlonglong>(first));
        query.addBindValue(bytes(data));
        if (!check(query, query.exec()))
            return;
    }
    // Steps that settling reversed itself are marked in the format of markUndone(), so undo passes
    // over them later.
    if (!withdrawn.empty()) {
        std::string data;
        for (const int64_t seq : withdrawn)
            put(data, seq);
        if (!check(query, query.prepare(QStringLiteral(
                              "INSERT INTO undone(run, data) VALUES(?, ?)"))))
            return;
        query.addBindValue(static_cast<qlonglong>(run));
        query.addBindValue(bytes(data));
        if (!check(query, query.exec()))
            return;
    }
    // Comes last, in the same transaction as the found steps and the undo marks. The run thus
    // counts as settled only together with them, and readRun() reports the 2 as interrupted.
    if (!check(query, query.prepare(QStringLiteral("UPDATE runs SET ended = 2 WHERE id = ?"))))
        return;
    query.addBindValue(static_cast<qlonglong>(run));
    if (!check(query, query.exec()))
        return;
    exec(QStringLiteral("COMMIT"));
}

} // namespace tarnvell::core
