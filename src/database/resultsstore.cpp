// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/resultsstore.h"

#include "database/auditreader.h"
#include "database/audittrail.h"
#include "database/logging.h"
#include "database/nativequery.h"
#include "database/sqliteconnection.h"
#include "signing/trailsigner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <sqlite3.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SQLite's primary result code for "attempt to write a readonly database".
constexpr auto SqliteReadOnly = "8";

// The column equals the text as a value: SQLite compares it with an INTEGER column as a number
// and with a TEXT column as text. A column without a type compares stored integers only with
// numbers, so a text in plain decimal form ("12", not "012" or " 12") also matches the integer.
// Nothing looser: two booths that differ only in their spelling never share a row.
//
// Each lookup is the first row of a union of plain index seeks, one per form of the key (text,
// number). Written as "column = ? OR column = ?", SQLite builds a temporary IN-table at every
// call, which costs several times the seek.
struct Key
{
    QVariant text;
    QVariant number;   // null when the text is not a whole number in plain decimal form
};

Key keyOf(const QString &received)
{
    // The unit's line end is not part of the key.
    QString text = received;
    while (text.endsWith(QLatin1Char('\r')) || text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    bool isNumber = false;
    const qlonglong number = text.toLongLong(&isNumber);
    const bool plainDecimal = isNumber && QString::number(number) == text;
    // A null never equals anything, so a text that is not in plain decimal form adds no match.
    return Key{text, plainDecimal ? QVariant(number) : QVariant(QMetaType::fromType<qlonglong>())};
}

// "SELECT min(rowid) AS r FROM table WHERE a = ? [AND b = ?] UNION ALL ..." for every combination
// of the two forms of each key; bindUnion() binds in the same order.
QString unionOfSeeks(const QString &table, const QStringList &columns)
{
    QStringList conditions;
    for (const QString &c : columns)
        conditions << SqliteConnection::quoted(c) + QStringLiteral(" = ?");
    const QString one =
        QStringLiteral("SELECT min(rowid) AS r FROM %1 WHERE %2").arg(table, conditions.join(QLatin1String(" AND ")));
    QStringList all;
    for (int i = 0; i < (1 << columns.size()); ++i)
        all << one;
    return QStringLiteral("SELECT min(r) FROM (%1)").arg(all.join(QLatin1String(" UNION ALL ")));
}

void bindUnion(QSqlQuery &q, const std::vector<Key> &keys)
{
    for (size_t combination = 0; combination < (size_t(1) << keys.size()); ++combination)
        for (size_t k = 0; k < keys.size(); ++k)
            q.addBindValue(combination & (size_t(1) << (keys.size() - 1 - k)) ? keys[k].number : keys[k].text);
}

// The audit trail keeps whole numbers; a value that is none is kept as null.
QVariant wholeNumberOrNull(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

bool hasTable(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

bool lookupIndexOn(const QSqlDatabase &db)
{
    QSqlQuery list(db);
    if (!list.exec(QStringLiteral("SELECT name FROM pragma_index_list('ResultsList')")))
        return false;
    QStringList names;
    while (list.next())
        names << list.value(0).toString();
    for (const QString &name : names) {
        QSqlQuery info(db);
        info.prepare(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
        info.addBindValue(name);
        if (!info.exec())
            continue;
        QStringList columns;
        while (info.next())
            columns << info.value(0).toString();
        if (columns.size() >= 2 && columns[0].compare(QLatin1String("Booth_No"), Qt::CaseInsensitive) == 0
            && columns[1].compare(QLatin1String("Cand_No"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// A null QString binds as NULL; the trail's text columns hold the empty text instead.
QString notNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

ResultsStore::Row rowFrom(const QSqlQuery &q)
{
    return ResultsStore::Row{q.value(0).toLongLong(), q.value(1), q.value(2), q.value(3)};
}

}   // namespace

struct ResultsStore::Statements
{
    std::map<Sql, std::unique_ptr<QSqlQuery>> prepared;
    // The candidate lookup's rowid through SQLite's own interface on the same connection, for
    // readings of a million lookups (no row, no QVariant made per call).
    sqlite3_stmt *rowidLookup = nullptr;
    // The two forms of the key each lookup was last given: the booth's stays the same for the
    // counts of a whole collection.
    struct BoundKey
    {
        QString received;
        QByteArray text;
        std::optional<qint64> number;
        bool set = false;
    };
    BoundKey lastKeys[2];
    ~Statements() { sqlite3_finalize(rowidLookup); }
};

ResultsStore::ResultsStore(const QString &path, Access access)
    : m_path(path), m_access(access), m_busyTimeoutMs(SqliteConnection::BusyTimeoutMs)
{}

ResultsStore::~ResultsStore()
{
    m_statements.reset();
}

QSqlQuery &ResultsStore::statement(Sql sql) const
{
    requireOpen();
    if (!m_statements)
        m_statements = std::make_unique<Statements>();
    std::unique_ptr<QSqlQuery> &q = m_statements->prepared[sql];
    if (q)
        return *q;
    const QString lookupTable = m_lookupTable.isEmpty() ? QStringLiteral("ResultsList") : m_lookupTable;
    QString text;
    switch (sql) {
    // The booth's own lookup always seeks ResultsList: the temporary copy leaves out the rows
    // without a candidate, which a booth's lookup may find.
    case Sql::FindBooth: text = unionOfSeeks(QStringLiteral("ResultsList"), {QStringLiteral("Booth_No")}); break;
    case Sql::FindCandidate:
        text = QStringLiteral("SELECT rowid, Booth_No, Cand_No, Votes FROM ResultsList WHERE rowid = (%1)")
                   .arg(unionOfSeeks(lookupTable, {QStringLiteral("Booth_No"), QStringLiteral("Cand_No")}));
        break;
    case Sql::ReadRow:
        text = QStringLiteral("SELECT rowid, Booth_No, Cand_No, Votes FROM ResultsList WHERE rowid = ?");
        break;
    case Sql::Update: text = QStringLiteral("UPDATE ResultsList SET Votes = ? WHERE rowid = ?"); break;
    case Sql::LastAudit: text = QStringLiteral("SELECT Seq, Hash FROM ResultsAudit ORDER BY Seq DESC LIMIT 1"); break;
    case Sql::InsertAudit:
        text = QStringLiteral(
            "INSERT INTO ResultsAudit (Seq, TimeUtc, CollectionId, Kind, Booth, Ward, CandNo, OldVotes, NewVotes, "
            "Device, Reason, PrevHash, Hash, KeyId, Signature) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        break;
    case Sql::InsertCheckpoint:
        text = QStringLiteral(
            "INSERT INTO ResultsCheckpoint (Size, HeadHash, CreatedUtc, Checkpoint) VALUES (?, ?, ?, ?)");
        break;
    case Sql::Begin: text = QStringLiteral("BEGIN IMMEDIATE"); break;
    case Sql::Commit: text = QStringLiteral("COMMIT"); break;
    case Sql::Rollback: text = QStringLiteral("ROLLBACK"); break;
    case Sql::SyncNormal: text = QStringLiteral("PRAGMA synchronous=NORMAL"); break;
    case Sql::SyncFull: text = QStringLiteral("PRAGMA synchronous=FULL"); break;
    case Sql::DataVersion: text = QStringLiteral("PRAGMA data_version"); break;
    case Sql::WardOfBooth:
        text = QStringLiteral("SELECT WardNo FROM VotersList WHERE rowid = (%1)")
                   .arg(unionOfSeeks(QStringLiteral("VotersList"), {QStringLiteral("BoothNo")}));
        break;
    }
    auto prepared = std::make_unique<QSqlQuery>(m_conn->database());
    prepared->setForwardOnly(true);
    if (!prepared->prepare(text))
        fail(QStringLiteral("a statement cannot be prepared"), prepared->lastError());
    q = std::move(prepared);
    return *q;
}

// Runs a statement without values (a transaction's begin or end, a pragma).
void ResultsStore::run(Sql sql, const QString &what) const
{
    QSqlQuery &q = statement(sql);
    if (!q.exec())
        fail(what, q.lastError());
    q.finish();
}

void ResultsStore::open()
{
    m_statements.reset();
    m_conn.reset();
    m_lookupTable.clear();
    SqliteConnection::Options options;
    options.busyTimeoutMs = m_busyTimeoutMs;
    options.readOnly = m_access == Access::ReadOnly;
    auto conn = SqliteConnection::open(m_path, QStringLiteral("results"), options);
    const auto &tableDef = ElectionDatabase::results();
    QString problem = conn->checkTable(tableDef.name, tableDef.columns);
    if (!problem.isEmpty())
        throw OperationError(problem);

    const QSqlDatabase db = conn->database();
    if (conn->writable()) {
        QSqlQuery q(db);
        if (!q.exec(AuditRecord::createTableStatement()))
            throw StoreError(QStringLiteral("%1: the audit table cannot be created: %2")
                                 .arg(conn->fileLabel(), q.lastError().text()),
                             q.lastError().databaseText());
        // A trail of before signing gets the signature columns; its rows stay as they were.
        QStringList present;
        if (q.exec(QStringLiteral("SELECT name FROM pragma_table_info('ResultsAudit')")))
            while (q.next())
                present << q.value(0).toString();
        QStringList upgrade = AuditRecord::upgradeStatements(present);
        upgrade << AuditCheckpoint::createTableStatement();
        for (const QString &statement : upgrade)
            if (!q.exec(statement))
                throw StoreError(QStringLiteral("%1: the audit table cannot be brought up to date: %2")
                                     .arg(conn->fileLabel(), q.lastError().text()),
                                 q.lastError().databaseText());
        if (!lookupIndexOn(db)) {
            // Lookups by booth and candidate then cost the same at the end of a large table as at
            // its start. Building it reads the table once.
            qCInfo(lcDatabase) << "creating the lookup index on ResultsList (Booth_No, Cand_No)";
            if (!q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON ResultsList (Booth_No, Cand_No)")
                            .arg(SqliteConnection::quoted(lookupIndexName()))))
                throw StoreError(QStringLiteral("%1: the lookup index cannot be created: %2")
                                     .arg(conn->fileLabel(), q.lastError().text()),
                                 q.lastError().databaseText());
        }
    }
    if (hasTable(db, AuditRecord::tableName())) {
        problem = conn->checkTable(AuditRecord::tableName(), AuditRecord::columns());
        if (!problem.isEmpty())
            throw OperationError(problem);
    }
    // The files as they are now open: the database, and its write-ahead log (SQLite keeps it
    // open, under its name, as long as a connection of the process is open).
    m_file = fileId(m_path);
    m_walPath = m_path + QStringLiteral("-wal");
    m_wal = conn->walActive() ? fileId(m_walPath) : FileId();
    m_boothRows.clear();
    m_boothRowsVersion = -1;
    m_conn = std::move(conn);
}

void ResultsStore::close()
{
    m_statements.reset();
    m_conn.reset();
    m_lookupTable.clear();
    m_file = m_wal = FileId();
    m_boothRows.clear();
    m_boothRowsVersion = -1;
}

ResultsStore::FileId ResultsStore::fileId(const QString &path)
{
    return fileIdOf(QFile::encodeName(path));
}

ResultsStore::FileId ResultsStore::fileIdOf(const QByteArray &name)
{
    // stat() only: opening and closing another descriptor on the file would drop this
    // process's SQLite locks on it.
    struct stat st
    {};
    if (::stat(name.constData(), &st) != 0)
        return FileId{0, 0, false, name};
    return FileId{quint64(st.st_dev), quint64(st.st_ino), true, name};
}

// Where a file that is no longer at its name went: the descriptor this process still has open
// on it tells whether it was deleted or renamed.
QString ResultsStore::wentAway(const QString &path, const FileId &was)
{
    const QString label = SqliteConnection::labelFor(path);
    const bool replaced = fileId(path).known;
    QString renamedTo;
    bool deleted = false;
    if (DIR *fds = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(fds)) {
            const QByteArray link = QByteArrayLiteral("/proc/self/fd/") + entry->d_name;
            struct stat st
            {};
            if (entry->d_name[0] == '.' || ::stat(link.constData(), &st) != 0 || quint64(st.st_dev) != was.device
                || quint64(st.st_ino) != was.inode)
                continue;
            if (st.st_nlink == 0) {
                deleted = true;
                break;
            }
            char target[4096];
            const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
            if (n > 0)
                renamedTo = QFile::decodeName(QByteArray(target, int(n)));
            break;
        }
        ::closedir(fds);
    }
    if (!deleted && !renamedTo.isEmpty()
        && QFileInfo(renamedTo).absoluteFilePath() != QFileInfo(path).absoluteFilePath())
        return replaced ? QStringLiteral("%1 was renamed to %2 and another file put in its place")
                              .arg(label, QDir::toNativeSeparators(renamedTo))
                        : QStringLiteral("%1 was renamed to %2").arg(label, QDir::toNativeSeparators(renamedTo));
    return replaced ? QStringLiteral("%1 was replaced by another file").arg(label)
                    : QStringLiteral("%1 was deleted").arg(label);
}

void ResultsStore::checkFiles() const
{
    if (!m_conn)
        return;
    // At every request: the names are kept as the system takes them, so this is two stat() calls.
    const std::pair<const QString *, const FileId *> files[] = {{&m_path, &m_file}, {&m_walPath, &m_wal}};
    for (const auto &[path, was] : files) {
        if (!was->known)
            continue;
        const FileId now = fileIdOf(was->name);
        if (now.known && now.device == was->device && now.inode == was->inode)
            continue;
        const QString what = wentAway(*path, *was) + QStringLiteral(" while the program runs");
        throw StoreError(QStringLiteral("%1; nothing is stored until it is back").arg(what), what,
                         StoreError::Kind::FileGone);
    }
}

ResultsStore::WalCheckpoint ResultsStore::walCheckpoint()
{
    requireOpen();
    WalCheckpoint result;
    if (!m_conn->writable() || !m_conn->walActive())
        return result;
    QSqlQuery q(m_conn->database());
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
        fail(QStringLiteral("the write-ahead log cannot be copied into the file"), q.lastError());
    if (q.next()) {
        // busy, frames in the log, frames copied into the file
        result.logFrames = q.value(1).toInt();
        result.copiedFrames = q.value(2).toInt();
        result.complete = q.value(0).toInt() == 0 && result.copiedFrames == result.logFrames;
    }
    q.finish();
    return result;
}

bool ResultsStore::isOpen() const
{
    return bool(m_conn);
}

QString ResultsStore::path() const
{
    return m_path;
}

bool ResultsStore::writable() const
{
    return m_conn && m_conn->writable();
}

QString ResultsStore::notWritableReason() const
{
    return m_conn ? m_conn->notWritableReason() : QString();
}

bool ResultsStore::hasLookupIndex() const
{
    requireOpen();
    return lookupIndexOn(m_conn->database());
}

bool ResultsStore::hasAuditTable() const
{
    requireOpen();
    return hasTable(m_conn->database(), AuditRecord::tableName());
}

void ResultsStore::requireOpen() const
{
    if (!m_conn)
        throw OperationError(
            QStringLiteral("%1: the results table is not open").arg(SqliteConnection::labelFor(m_path)));
}

void ResultsStore::fail(const QString &what, const QSqlError &error) const
{
    const QString reason = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    throw StoreError(QStringLiteral("%1: %2: %3").arg(m_conn->fileLabel(), what, error.text()), reason,
                     error.nativeErrorCode() == QLatin1String(SqliteReadOnly));
}

void ResultsStore::failNative(const QString &what, const QString &error) const
{
    throw StoreError(QStringLiteral("%1: %2: %3").arg(m_conn->fileLabel(), what, error), error);
}

void ResultsStore::ensureWritable(const QString &what) const
{
    requireOpen();
    if (m_conn->writable())
        return;
    const QString reason =
        QStringLiteral("%1 cannot be written (%2)").arg(m_conn->fileLabel(), m_conn->notWritableReason());
    throw StoreError(QStringLiteral("%1: %2").arg(reason, what), reason, true);
}

qint64 ResultsStore::dataVersion() const
{
    QSqlQuery &version = statement(Sql::DataVersion);
    if (!version.exec() || !version.next())
        fail(QStringLiteral("ResultsList cannot be read"), version.lastError());
    const qint64 value = version.value(0).toLongLong();
    version.finish();
    return value;
}

std::optional<qint64> ResultsStore::findBooth(const QString &boothText) const
{
    // The lookup reads every row of the booth (its first by rowid is not first in the index);
    // asked again at every cycle of a collection, it is answered from what it found last while
    // nobody else has written.
    const qint64 dataVersion = this->dataVersion();
    if (dataVersion != m_boothRowsVersion || m_boothRows.size() >= MaxBoothsKept) {
        m_boothRows.clear();
        m_boothRowsVersion = dataVersion;
    }
    const Key key = keyOf(boothText);
    const QString kept = key.text.toString();
    if (const auto it = m_boothRows.constFind(kept); it != m_boothRows.constEnd())
        return *it;
    QSqlQuery &q = statement(Sql::FindBooth);
    bindUnion(q, {key});
    if (!q.exec())
        fail(QStringLiteral("ResultsList cannot be read"), q.lastError());
    std::optional<qint64> rowid;
    if (q.next() && !q.value(0).isNull())
        rowid = q.value(0).toLongLong();
    q.finish();
    m_boothRows.insert(kept, rowid);
    return rowid;
}

std::optional<ResultsStore::Row> ResultsStore::findCandidate(const QString &boothText,
                                                             const QString &candidateText) const
{
    QSqlQuery &q = statement(Sql::FindCandidate);
    bindUnion(q, {keyOf(boothText), keyOf(candidateText)});
    return fetchRow(q);
}

std::optional<qint64> ResultsStore::findCandidateRowid(const QString &boothText, const QString &candidateText) const
{
    requireOpen();
    if (!m_statements)
        m_statements = std::make_unique<Statements>();
    sqlite3_stmt *&stmt = m_statements->rowidLookup;
    sqlite3 *db = nullptr;
    const QVariant handle = m_conn->database().driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!db) {   // not SQLite's own connection: the general lookup
        const auto row = findCandidate(boothText, candidateText);
        return row ? std::optional<qint64>(row->rowid) : std::nullopt;
    }
    auto failed = [&](const char *what) {
        throw StoreError(
            QStringLiteral("%1: ResultsList cannot be read (%2): %3")
                .arg(m_conn->fileLabel(), QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db))),
            QString::fromUtf8(sqlite3_errmsg(db)));
    };
    if (!stmt) {
        const QString lookupTable = m_lookupTable.isEmpty() ? QStringLiteral("ResultsList") : m_lookupTable;
        const QByteArray sql =
            unionOfSeeks(lookupTable, {QStringLiteral("Booth_No"), QStringLiteral("Cand_No")}).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
            failed("prepare");
        }
    }
    // Bound as bindUnion() binds them: every combination of the two forms, text and number.
    Statements::BoundKey *keys = m_statements->lastKeys;
    const QString *received[2] = {&boothText, &candidateText};
    for (int k = 0; k < 2; ++k) {
        Statements::BoundKey &key = keys[k];
        if (key.set && key.received == *received[k])
            continue;
        const Key forms = keyOf(*received[k]);
        key.received = *received[k];
        key.text = forms.text.toString().toUtf8();
        key.number = forms.number.isNull() ? std::nullopt : std::optional<qint64>(forms.number.toLongLong());
        key.set = true;
    }
    int index = 1;
    for (int combination = 0; combination < 4; ++combination) {
        for (int k = 0; k < 2; ++k, ++index) {
            const bool number = combination & (1 << (1 - k));
            int rc = SQLITE_OK;
            if (!number)
                rc = sqlite3_bind_text(stmt, index, keys[k].text.constData(), int(keys[k].text.size()), SQLITE_STATIC);
            else if (!keys[k].number)
                rc = sqlite3_bind_null(stmt, index);
            else
                rc = sqlite3_bind_int64(stmt, index, *keys[k].number);
            if (rc != SQLITE_OK) {
                sqlite3_reset(stmt);
                failed("bind");
            }
        }
    }
    std::optional<qint64> rowid;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        rowid = sqlite3_column_int64(stmt, 0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_reset(stmt);
        failed("step");
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rowid;
}

QVariant ResultsStore::wardOfBooth(const QString &boothText) const
{
    QSqlQuery *q = nullptr;
    try {
        q = &statement(Sql::WardOfBooth);
    } catch (const StoreError &) {
        return QVariant();   // no VotersList (or no such column): the ward is unknown
    }
    bindUnion(*q, {keyOf(boothText)});
    QVariant ward;
    if (q->exec() && q->next() && !q->value(0).isNull())
        ward = q->value(0);
    q->finish();
    return ward;
}

std::optional<ResultsStore::Row> ResultsStore::readRow(qint64 rowid) const
{
    QSqlQuery &q = statement(Sql::ReadRow);
    q.addBindValue(rowid);
    return fetchRow(q);
}

// Runs a statement that selects at most one ResultsList row (rowid, Booth_No, Cand_No, Votes).
std::optional<ResultsStore::Row> ResultsStore::fetchRow(QSqlQuery &q) const
{
    if (!q.exec())
        fail(QStringLiteral("ResultsList cannot be read"), q.lastError());
    std::optional<Row> row;
    if (q.next())
        row = rowFrom(q);
    q.finish();
    return row;
}

std::vector<ResultsStore::Row> ResultsStore::readAllRows() const
{
    requireOpen();
    QSqlQuery q(m_conn->database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT rowid, Booth_No, Cand_No, Votes FROM ResultsList ORDER BY rowid")))
        fail(QStringLiteral("ResultsList cannot be read"), q.lastError());
    std::vector<Row> rows;
    while (q.next())
        rows.push_back(rowFrom(q));
    return rows;
}

void ResultsStore::scanRows(const std::function<void(const Row &)> &each) const
{
    requireOpen();
    const QString sql = QStringLiteral("SELECT rowid, Booth_No, Cand_No, Votes FROM ResultsList ORDER BY rowid");
    if (sqlite3 *db = NativeQuery::handleOf(m_conn->database())) {
        NativeQuery q(db, sql);
        while (q.next())
            each(Row{q.integer(0), q.value(1), q.value(2), q.value(3)});
        if (!q.error().isEmpty())
            failNative(QStringLiteral("ResultsList cannot be read"), q.error());
        return;
    }
    QSqlQuery q(m_conn->database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(QStringLiteral("ResultsList cannot be read"), q.lastError());
    while (q.next())
        each(rowFrom(q));
    if (q.lastError().isValid())
        fail(QStringLiteral("ResultsList cannot be read"), q.lastError());
}

ResultsStore::RowidRange ResultsStore::rowidRange() const
{
    requireOpen();
    QSqlQuery q(m_conn->database());
    if (!q.exec(QStringLiteral("SELECT min(rowid), max(rowid), count(*) FROM ResultsList")) || !q.next())
        fail(QStringLiteral("ResultsList cannot be read"), q.lastError());
    return RowidRange{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
}

bool ResultsStore::indexLookupsForReading()
{
    requireOpen();
    const QSqlDatabase db = m_conn->database();
    if (!m_lookupTable.isEmpty() || lookupIndexOn(db))
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'ResultsList' "
                               "COLLATE NOCASE"))
        || !q.next() || q.value(0).toString().contains(QLatin1String("COLLATE"), Qt::CaseInsensitive))
        return false;
    QMap<QString, QString> types;
    if (!q.exec(QStringLiteral("SELECT name, type FROM pragma_table_info('ResultsList')")))
        fail(QStringLiteral("ResultsList cannot be read"), q.lastError());
    while (q.next())
        types.insert(q.value(0).toString().toLower(), q.value(1).toString());
    // The declared types give the copy the columns' affinities, and so their comparisons.
    auto declared = [&](const QString &column) {
        const QString type = types.value(column.toLower());
        QString plain;
        for (const QChar c : type)
            if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('(') || c == QLatin1Char(')')
                || c == QLatin1Char(','))
                plain += c;
        return plain;
    };
    const QString table = QStringLiteral("temp.kt_results_lookup");
    const QStringList statements{
        QStringLiteral("DROP TABLE IF EXISTS %1").arg(table),
        // The key and the rowid as one primary key: the copy is its own index, built as the rows
        // go in (in ResultsList's order, nearly the key's), with no sort after. A row whose key
        // holds a null is left out: a null equals nothing, so no lookup could find it.
        QStringLiteral("CREATE TEMP TABLE kt_results_lookup (Booth_No %1, Cand_No %2, rowid INTEGER NOT NULL, "
                       "PRIMARY KEY (Booth_No, Cand_No, rowid)) WITHOUT ROWID")
            .arg(declared(QStringLiteral("Booth_No")), declared(QStringLiteral("Cand_No"))),
        QStringLiteral("INSERT INTO %1 (rowid, Booth_No, Cand_No) SELECT rowid, Booth_No, Cand_No FROM "
                       "main.ResultsList WHERE Booth_No IS NOT NULL AND Cand_No IS NOT NULL")
            .arg(table)};
    for (const QString &statement : statements)
        if (!q.exec(statement))
            fail(QStringLiteral("a temporary lookup index cannot be made"), q.lastError());
    m_statements.reset();
    m_lookupTable = table;
    m_boothRows.clear();
    qCInfo(lcDatabase) << "lookups in a temporary index (the file has none)";
    return true;
}

void ResultsStore::beginReadSnapshot() const
{
    requireOpen();
    QSqlQuery q(m_conn->database());
    // The snapshot is taken at the first read, made here.
    if (!q.exec(QStringLiteral("BEGIN")) || !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_schema")))
        fail(QStringLiteral("the file cannot be read"), q.lastError());
}

void ResultsStore::endReadSnapshot() const
{
    requireOpen();
    m_statements.reset();
    QSqlQuery q(m_conn->database());
    q.exec(QStringLiteral("COMMIT"));
}

AuditRecord ResultsStore::insertAudit(AuditRecord record)
{
    // Inside the caller's write transaction, so no other writer can take the same Seq.
    QSqlQuery &last = statement(Sql::LastAudit);
    if (!last.exec())
        fail(QStringLiteral("the audit trail cannot be read"), last.lastError());
    qint64 lastSeq = 0;
    QByteArray lastHash;
    if (last.next()) {
        lastSeq = last.value(0).toLongLong();
        lastHash = last.value(1).toString().toLatin1();
    }
    last.finish();
    try {
        AuditTrail::seal(record, lastSeq, lastHash, m_signer.get());
    } catch (const OperationError &e) {
        throw StoreError(QStringLiteral("%1: the audit row is not written: %2").arg(m_conn->fileLabel(), e.message()),
                         e.message());
    }

    QSqlQuery &q = statement(Sql::InsertAudit);
    q.addBindValue(record.seq);
    q.addBindValue(notNull(record.timeUtc));
    q.addBindValue(notNull(record.collectionId));
    q.addBindValue(notNull(record.kind));
    q.addBindValue(notNull(record.booth));
    q.addBindValue(record.ward.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(record.ward.toString()));
    q.addBindValue(record.candNo.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : record.candNo);
    q.addBindValue(record.oldVotes.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : record.oldVotes);
    q.addBindValue(record.newVotes.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : record.newVotes);
    q.addBindValue(notNull(record.device));
    q.addBindValue(notNull(record.reason));
    q.addBindValue(QString::fromLatin1(record.prevHash));
    q.addBindValue(QString::fromLatin1(record.hash));
    q.addBindValue(record.isSigned() ? QVariant(record.keyId) : QVariant(QMetaType::fromType<QString>()));
    q.addBindValue(record.isSigned() ? QVariant(QString::fromLatin1(record.signature))
                                     : QVariant(QMetaType::fromType<QString>()));
    if (!q.exec())
        fail(QStringLiteral("the audit row cannot be written"), q.lastError());
    q.finish();
    return record;
}

// A checkpoint of the trail as it stands after the row just written (in its transaction).
void ResultsStore::insertCheckpoint(const AuditRecord &last)
{
    QByteArray text;
    try {
        text = m_signer->checkpoint(last.seq, last.hash);
    } catch (const OperationError &e) {
        throw StoreError(QStringLiteral("%1: the checkpoint is not written: %2").arg(m_conn->fileLabel(), e.message()),
                         e.message());
    }
    QSqlQuery &q = statement(Sql::InsertCheckpoint);
    q.addBindValue(last.seq);
    q.addBindValue(QString::fromLatin1(last.hash));
    q.addBindValue(last.timeUtc);
    q.addBindValue(QString::fromUtf8(text));
    if (!q.exec())
        fail(QStringLiteral("the checkpoint cannot be written"), q.lastError());
    q.finish();
}

AuditRecord ResultsStore::appendAudit(AuditRecord record, Durability durability)
{
    ensureWritable(QStringLiteral("the audit row is not written"));
    writeTransaction(durability, [&] {
        record = insertAudit(record);
        // Each completed collection, and the certification of the results, leaves a signed
        // checkpoint of the whole trail.
        if (m_signer
            && (record.kind == QLatin1String(AuditRecord::KindComplete)
                || record.kind == QLatin1String(AuditRecord::KindCertify)))
            insertCheckpoint(record);
    });
    return record;
}

ResultsStore::FoundWithEcho ResultsStore::findCandidateRecordingEcho(const QString &boothText,
                                                                     const QString &candidateText, AuditRecord record,
                                                                     qint16 count)
{
    ensureWritable(QStringLiteral("the audit row is not written"));
    FoundWithEcho found;
    writeTransaction(Durability::Process, [&] {
        found.row = findCandidate(boothText, candidateText);
        if (!found.row)
            return;
        record.candNo = found.row->candNo;
        record.oldVotes = found.row->votes;
        record.newVotes = qlonglong(count);
        found.audit = insertAudit(record);
    });
    return found;
}

void ResultsStore::writeTransaction(Durability durability, const std::function<void()> &inside)
{
    // Process durability: the commit goes to the operating system without waiting for the disk;
    // the next Full commit (the count's) flushes it with its own.
    const bool relaxed = durability == Durability::Process;
    if (relaxed)
        run(Sql::SyncNormal, QStringLiteral("the audit row is not written (synchronous)"));
    try {
        run(Sql::Begin, QStringLiteral("the audit row is not written (begin)"));
        try {
            inside();
            run(Sql::Commit, QStringLiteral("the audit row is not written (commit)"));
        } catch (...) {
            statement(Sql::Rollback).exec();
            throw;
        }
    } catch (...) {
        if (relaxed)
            statement(Sql::SyncFull).exec();
        throw;
    }
    if (relaxed)
        run(Sql::SyncFull, QStringLiteral("the audit row is written, but the connection stays relaxed"));
}

ResultsStore::StoredCount ResultsStore::storeCount(qint64 rowid, qint16 votes, AuditRecord record)
{
    ensureWritable(QStringLiteral("the count is not stored"));
    // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so the update
    // never has to upgrade a read lock half way.
    run(Sql::Begin, QStringLiteral("the count is not stored (begin)"));
    StoredCount stored;
    try {
        const std::optional<Row> before = readRow(rowid);
        if (!before)
            throw StoreError(QStringLiteral("%1: the count is not stored: no row %2 in ResultsList")
                                 .arg(m_conn->fileLabel(), QString::number(rowid)),
                             QStringLiteral("no row %1 in ResultsList").arg(rowid));
        QSqlQuery &q = statement(Sql::Update);
        q.addBindValue(int(votes));
        q.addBindValue(rowid);
        if (!q.exec())
            fail(QStringLiteral("the count is not stored (update)"), q.lastError());
        q.finish();
        stored.row = *readRow(rowid);
        if (m_auditTrail) {
            record.kind = QString::fromLatin1(AuditRecord::KindCount);
            record.candNo = wholeNumberOrNull(before->candNo);
            record.oldVotes = wholeNumberOrNull(before->votes);
            record.newVotes = qlonglong(votes);
            stored.audit = insertAudit(record);
        }
        // synchronous=FULL: the commit returns once the WAL is on disk.
        run(Sql::Commit, QStringLiteral("the count is not stored (commit)"));
    } catch (...) {
        statement(Sql::Rollback).exec();
        throw;
    }
    return stored;
}

std::vector<AuditRecord> ResultsStore::readAudit() const
{
    requireOpen();
    std::vector<AuditRecord> rows;
    if (!hasTable(m_conn->database(), AuditRecord::tableName()))
        return rows;
    const bool withSignature = AuditReader::hasSignatureColumns(m_conn->database());
    QSqlQuery q(m_conn->database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM ResultsAudit ORDER BY Seq").arg(AuditReader::selectList(withSignature))))
        fail(QStringLiteral("the audit trail cannot be read"), q.lastError());
    while (q.next())
        rows.push_back(AuditReader::recordAt(q, 0, withSignature));
    return rows;
}

qint64 ResultsStore::scanAudit(const std::function<void(AuditRecord &&)> &each) const
{
    requireOpen();
    if (!hasTable(m_conn->database(), AuditRecord::tableName()))
        return 0;
    const bool withSignature = AuditReader::hasSignatureColumns(m_conn->database());
    const QString sql =
        QStringLiteral("SELECT %1 FROM ResultsAudit ORDER BY Seq").arg(AuditReader::selectList(withSignature));
    qint64 n = 0;
    if (sqlite3 *db = NativeQuery::handleOf(m_conn->database())) {
        // SQLite's own statement: the same values as QSqlQuery gives, at a fraction of the cost.
        NativeQuery q(db, sql);
        NativeQuery::AuditColumns repeated;
        while (q.next()) {
            each(q.auditRecord(0, withSignature, &repeated));
            ++n;
        }
        if (!q.error().isEmpty())
            failNative(QStringLiteral("the audit trail cannot be read"), q.error());
        return n;
    }
    QSqlQuery q(m_conn->database());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(QStringLiteral("the audit trail cannot be read"), q.lastError());
    while (q.next()) {
        each(AuditReader::recordAt(q, 0, withSignature));
        ++n;
    }
    if (q.lastError().isValid())
        fail(QStringLiteral("the audit trail cannot be read"), q.lastError());
    return n;
}

std::optional<AuditRecord> ResultsStore::readAuditRow(qint64 seq) const
{
    requireOpen();
    const bool withSignature = AuditReader::hasSignatureColumns(m_conn->database());
    QSqlQuery q(m_conn->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM ResultsAudit WHERE Seq = ? ORDER BY rowid LIMIT 1")
                  .arg(AuditReader::selectList(withSignature)));
    q.addBindValue(seq);
    if (!q.exec())
        fail(QStringLiteral("the audit trail cannot be read"), q.lastError());
    if (!q.next())
        return std::nullopt;
    return AuditReader::recordAt(q, 0, withSignature);
}

std::vector<AuditCheckpoint> ResultsStore::readCheckpoints() const
{
    requireOpen();
    try {
        return AuditReader::readCheckpoints(m_conn->database());
    } catch (const OperationError &e) {
        throw OperationError(QStringLiteral("%1: %2").arg(m_conn->fileLabel(), e.message()));
    }
}
