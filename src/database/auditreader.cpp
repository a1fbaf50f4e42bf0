// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/auditreader.h"

#include "common/errors.h"
#include "database/sqliteconnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// A null read from a query can still carry a type; it becomes the plain invalid QVariant here, and
// any other value keeps its stored type.
QVariant nullable(const QVariant &v)
{
    return v.isNull() ? QVariant() : v;
}

// toLongLong() alone would turn a null into 0, and canonicalBytes() would then write "1:0;" where
// the row was hashed with "-;".
QVariant wholeNumber(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toLongLong());
}

}   // namespace

AuditReader::AuditReader(const QString &path) : m_path(path) {}

AuditReader::~AuditReader() = default;

// The old connection and the remembered table check go first, so if opening throws, the reader is
// left closed, not on the earlier connection.
void AuditReader::open()
{
    m_conn.reset();
    m_tableChecked = false;
    SqliteConnection::Options options;
    options.readOnly = true;
    m_conn = SqliteConnection::open(m_path, QStringLiteral("audit-reader"), options);
}

void AuditReader::close()
{
    m_conn.reset();
    m_tableChecked = false;
}

// Turns a read before open() or after close() into an OperationError where m_conn would otherwise
// be a null pointer.
void AuditReader::requireOpen() const
{
    if (!m_conn)
        throw OperationError(QStringLiteral("%1: the audit trail is not open").arg(SqliteConnection::labelFor(m_path)));
}

// Only success is remembered. An absent table is looked up again on each call, so one created
// later by another connection is found without reopening; a table that fails the column check
// throws each time.
bool AuditReader::tablePresent()
{
    requireOpen();
    if (m_tableChecked)
        return true;
    QSqlQuery q(m_conn->database());
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(AuditRecord::tableName());
    if (!q.exec())
        throw OperationError(QStringLiteral("%1: cannot be read: %2").arg(m_conn->fileLabel(), q.lastError().text()));
    if (!q.next())
        return false;
    // Ends the lookup's SELECT before further statements run on the same connection.
    q.finish();
    const QString problem = m_conn->checkTable(AuditRecord::tableName(), AuditRecord::columns());
    if (!problem.isEmpty())
        throw OperationError(problem);
    m_signatureColumns = hasSignatureColumns(m_conn->database());
    m_tableChecked = true;
    return true;
}

// Both columns must be there: a table with just one of them counts 1 against 2 and is read as
// unsigned. A query that fails also gives false.
bool AuditReader::hasSignatureColumns(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name IN ('KeyId', 'Signature') "
                             "COLLATE NOCASE"));
    q.addBindValue(AuditRecord::tableName());
    return q.exec() && q.next() && q.value(0).toInt() == int(AuditRecord::signatureColumns().size());
}

// The order here fixes the offsets recordAt() reads by. The signature columns come last, so the
// first 13 positions are the same with or without them.
QString AuditReader::selectList(bool withSignature)
{
    QStringList cols;
    for (const QString &c : AuditRecord::columns())
        cols << SqliteConnection::quoted(c);
    if (withSignature)
        for (const QString &c : AuditRecord::signatureColumns())
            cols << SqliteConnection::quoted(c);
    return cols.join(QLatin1String(", "));
}

// Works on a connection the caller supplies and knows no path, so its error names the table but
// not the file.
std::vector<AuditCheckpoint> AuditReader::readCheckpoints(const QSqlDatabase &db)
{
    std::vector<AuditCheckpoint> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(AuditCheckpoint::tableName());
    if (!q.exec() || !q.next())
        return out;
    q.finish();
    if (!q.exec(QStringLiteral("SELECT Size, HeadHash, CreatedUtc, Checkpoint FROM ResultsCheckpoint ORDER BY Size")))
        throw OperationError(
            QStringLiteral("table %1 cannot be read: %2").arg(AuditCheckpoint::tableName(), q.lastError().text()));
    // The braces fill AuditCheckpoint by position, so the SELECT's column order must match the
    // order of the struct's fields.
    while (q.next())
        out.push_back({q.value(0).toLongLong(), q.value(1).toString().toLatin1(), q.value(2).toString(),
                       q.value(3).toString().toUtf8()});
    return out;
}

// To page through, pass the last size received as the next afterSize: with sizes 10, 20 and 30,
// afterSize 10 and limit 1 give 20. The table lookup is repeated on every call, so a checkpoint
// table created after open() is noticed.
QList<AuditCheckpoint> AuditReader::checkpointsAfter(qint64 afterSize, int limit)
{
    requireOpen();
    QList<AuditCheckpoint> out;
    QSqlQuery q(m_conn->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(AuditCheckpoint::tableName());
    if (!q.exec())
        throw OperationError(QStringLiteral("%1: cannot be read: %2").arg(m_conn->fileLabel(), q.lastError().text()));
    if (!q.next())
        return out;
    q.finish();
    q.prepare(QStringLiteral(
        "SELECT Size, HeadHash, CreatedUtc, Checkpoint FROM ResultsCheckpoint WHERE Size > ? ORDER BY Size LIMIT ?"));
    q.addBindValue(afterSize);
    q.addBindValue(limit);
    if (!q.exec())
        throw OperationError(QStringLiteral("%1: table %2 cannot be read: %3")
                                 .arg(m_conn->fileLabel(), AuditCheckpoint::tableName(), q.lastError().text()));
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString().toLatin1(), q.value(2).toString(),
                    q.value(3).toString().toUtf8()});
    return out;
}

// Pages like checkpointsAfter(): with Seq 1 to 5, afterSeq 2 and limit 2 give rows 3 and 4. An
// empty list means no later rows or no table yet. SQLite takes a negative limit as no limit.
QList<AuditRecord> AuditReader::rowsAfter(qint64 afterSeq, int limit)
{
    QList<AuditRecord> rows;
    if (!tablePresent())
        return rows;
    // Another connection adds the signature columns when it opens the file for writing.
    if (!m_signatureColumns)
        m_signatureColumns = hasSignatureColumns(m_conn->database());
    QSqlQuery q(m_conn->database());
    q.setForwardOnly(true);
    // Names cannot be bound as parameters, so they are put into the text quoted, while the values
    // are bound. The flag given to selectList() must be the one given to recordAt() below, or the
    // positions would not match.
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE Seq > ? ORDER BY Seq LIMIT ?")
                  .arg(selectList(m_signatureColumns), SqliteConnection::quoted(AuditRecord::tableName())));
    q.addBindValue(afterSeq);
    q.addBindValue(limit);
    if (!q.exec())
        throw OperationError(QStringLiteral("%1: table %2 cannot be read: %3")
                                 .arg(m_conn->fileLabel(), AuditRecord::tableName(), q.lastError().text()));
    while (q.next())
        rows << recordAt(q, 0, m_signatureColumns);
    return rows;
}

// Reads by position, so the query must stand on a row and list its columns in selectList() order.
// With first = 2, Seq is column 2, Hash column 14, and KeyId and Signature 15 and 16. Without
// withSignature the last two fields stay empty and isSigned() is false.
AuditRecord AuditReader::recordAt(const QSqlQuery &q, int first, bool withSignature)
{
    AuditRecord r;
    r.seq = q.value(first).toLongLong();
    r.timeUtc = q.value(first + 1).toString();
    r.collectionId = q.value(first + 2).toString();
    r.kind = q.value(first + 3).toString();
    r.booth = q.value(first + 4).toString();
    // Ward keeps the type it was stored with, since canonicalBytes() hashes its text form; the
    // three numbers after it are converted to integers.
    r.ward = nullable(q.value(first + 5));
    r.candNo = wholeNumber(q.value(first + 6));
    r.oldVotes = wholeNumber(q.value(first + 7));
    r.newVotes = wholeNumber(q.value(first + 8));
    r.device = q.value(first + 9).toString();
    r.reason = q.value(first + 10).toString();
    r.prevHash = q.value(first + 11).toString().toLatin1();
    r.hash = q.value(first + 12).toString().toLatin1();
    if (withSignature) {
        r.keyId = q.value(first + 13).toString();
        r.signature = q.value(first + 14).toString().toLatin1();
    }
    return r;
}

// max() over an empty table is null, which coalesce turns into 0, the same answer as for an absent
// table. Passing that 0 to rowsAfter() starts at the first row.
qint64 AuditReader::lastSeq()
{
    if (!tablePresent())
        return 0;
    QSqlQuery q(m_conn->database());
    if (!q.exec(QStringLiteral("SELECT coalesce(max(Seq), 0) FROM %1")
                    .arg(SqliteConnection::quoted(AuditRecord::tableName())))
        || !q.next())
        throw OperationError(QStringLiteral("%1: table %2 cannot be read: %3")
                                 .arg(m_conn->fileLabel(), AuditRecord::tableName(), q.lastError().text()));
    return q.value(0).toLongLong();
}
