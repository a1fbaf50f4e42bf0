// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/auditreader.h"

#include "common/errors.h"
#include "database/sqliteconnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

QVariant nullable(const QVariant &v)
{
    return v.isNull() ? QVariant() : v;
}

QVariant wholeNumber(const QVariant &v)
{
    return v.isNull() ? QVariant() : QVariant(v.toLongLong());
}

}   // namespace

AuditReader::AuditReader(const QString &path) : m_path(path) {}

AuditReader::~AuditReader() = default;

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

void AuditReader::requireOpen() const
{
    if (!m_conn)
        throw OperationError(QStringLiteral("%1: the audit trail is not open").arg(SqliteConnection::labelFor(m_path)));
}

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
    q.finish();
    const QString problem = m_conn->checkTable(AuditRecord::tableName(), AuditRecord::columns());
    if (!problem.isEmpty())
        throw OperationError(problem);
    m_tableChecked = true;
    return true;
}

QList<AuditRecord> AuditReader::rowsAfter(qint64 afterSeq, int limit)
{
    QList<AuditRecord> rows;
    if (!tablePresent())
        return rows;
    QStringList cols;
    for (const QString &c : AuditRecord::columns())
        cols << SqliteConnection::quoted(c);
    QSqlQuery q(m_conn->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE Seq > ? ORDER BY Seq LIMIT ?")
                  .arg(cols.join(QLatin1String(", ")), SqliteConnection::quoted(AuditRecord::tableName())));
    q.addBindValue(afterSeq);
    q.addBindValue(limit);
    if (!q.exec())
        throw OperationError(QStringLiteral("%1: table %2 cannot be read: %3")
                                 .arg(m_conn->fileLabel(), AuditRecord::tableName(), q.lastError().text()));
    while (q.next())
        rows << recordAt(q, 0);
    return rows;
}

AuditRecord AuditReader::recordAt(const QSqlQuery &q, int first)
{
    AuditRecord r;
    r.seq = q.value(first).toLongLong();
    r.timeUtc = q.value(first + 1).toString();
    r.collectionId = q.value(first + 2).toString();
    r.kind = q.value(first + 3).toString();
    r.booth = q.value(first + 4).toString();
    r.ward = nullable(q.value(first + 5));
    r.candNo = wholeNumber(q.value(first + 6));
    r.oldVotes = wholeNumber(q.value(first + 7));
    r.newVotes = wholeNumber(q.value(first + 8));
    r.device = q.value(first + 9).toString();
    r.reason = q.value(first + 10).toString();
    r.prevHash = q.value(first + 11).toString().toLatin1();
    r.hash = q.value(first + 12).toString().toLatin1();
    return r;
}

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
