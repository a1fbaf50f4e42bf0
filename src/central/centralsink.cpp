// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/centralsink.h"

#include "central/centralconnection.h"

#include <QSqlError>

namespace {

// Turns audit rows and checkpoints into multi-row INSERTs with every value bound by position. send
// keeps its prepared statement between calls and builds a new one only when the number of rows
// changes, while sendCheckpoints prepares a fresh query each time. This count must agree with the
// column list in insertStatement and with the value array in send, in number and in order. Server
// errors go to the shared connection, which the caller asks for the reason.
constexpr int ColumnsPerRow = 17;

// The null carries a type, so the driver binds a text NULL.
QVariant textOrNull(const QVariant &v)
{
    return !v.isValid() || v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.toString());
}

// A vote count of 0 stays 0; only an absent value becomes NULL, so the two remain distinct on the
// server.
QVariant numberOrNull(const QVariant &v)
{
    return !v.isValid() || v.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(v.toLongLong());
}

// A null QString binds as SQL NULL; the audit table's text columns are NOT NULL.
QVariant text(const QString &s)
{
    return QVariant(s.isNull() ? QStringLiteral("") : s);
}

}   // namespace

CentralSink::CentralSink(CentralConnection &connection, const QString &hostId, const QString &hostName)
    : m_connection(connection), m_hostId(hostId), m_hostName(hostName)
{}

// One group of 17 marks is repeated for each row: insertStatement(2) holds 34 placeholders.
QString CentralSink::insertStatement(int rows)
{
    QString marks = QStringLiteral("(?");
    for (int i = 1; i < ColumnsPerRow; ++i)
        marks += QStringLiteral(", ?");
    marks += QLatin1Char(')');
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << marks;
    return QStringLiteral(
               "INSERT INTO kt_central.audit (host_id, host_name, seq, time_utc, collection_id, kind, booth, "
               "ward, cand_no, old_votes, new_votes, device, reason, prev_hash, hash, key_id, signature) VALUES %1 "
               "ON CONFLICT DO NOTHING")
        .arg(values.join(QLatin1String(", ")));
}

// The row count goes back to 0 together with the query, so the next non-empty send has to prepare
// again.
void CentralSink::reset()
{
    m_query = QSqlQuery();
    m_preparedRows = 0;
}

bool CentralSink::send(const QList<AuditRecord> &rows)
{
    if (rows.isEmpty())
        return true;
    // A batch of the same size reuses the statement: after 100 rows, another 100 only bind and
    // execute, while 40 prepare anew.
    if (m_preparedRows != rows.size()) {
        m_query = QSqlQuery(m_connection.database());
        m_preparedRows = 0;
        if (!m_query.prepare(insertStatement(int(rows.size())))) {
            // The error is handed over before reset, which replaces the query that holds it.
            m_connection.takeError(m_query.lastError());
            reset();
            return false;
        }
        m_preparedRows = int(rows.size());
    }
    // The position runs on across rows: the first row fills 0 to 16, the second starts at 17.
    int i = 0;
    for (const AuditRecord &r : rows) {
        const QVariant values[ColumnsPerRow] = {
            m_hostId,
            text(m_hostName),
            r.seq,
            text(r.timeUtc),
            text(r.collectionId),
            text(r.kind),
            text(r.booth),
            textOrNull(r.ward),
            numberOrNull(r.candNo),
            numberOrNull(r.oldVotes),
            numberOrNull(r.newVotes),
            text(r.device),
            text(r.reason),
            QString::fromLatin1(r.prevHash),
            QString::fromLatin1(r.hash),
            r.isSigned() ? QVariant(r.keyId) : QVariant(QMetaType::fromType<QString>()),
            r.isSigned() ? QVariant(QString::fromLatin1(r.signature)) : QVariant(QMetaType::fromType<QString>())};
        for (const QVariant &v : values)
            m_query.bindValue(i++, v);
    }
    // A failed execution also drops the statement, so a retry does not depend on one prepared
    // earlier.
    if (!m_query.exec()) {
        m_connection.takeError(m_query.lastError());
        reset();
        return false;
    }
    return true;
}

bool CentralSink::sendCheckpoints(const QList<AuditCheckpoint> &checkpoints)
{
    if (checkpoints.isEmpty())
        return true;
    QStringList marks;
    // The cast gives the host id its uuid type within the VALUES list, as it is bound as text.
    for (qsizetype i = 0; i < checkpoints.size(); ++i)
        marks << QStringLiteral("(CAST(? AS uuid), ?, ?, ?)");
    QSqlQuery q(m_connection.database());
    if (!q.prepare(QStringLiteral("INSERT INTO kt_central.checkpoints (host_id, size, head_hash, checkpoint) VALUES %1 "
                                  "ON CONFLICT DO NOTHING")
                       .arg(marks.join(QLatin1String(", "))))) {
        m_connection.takeError(q.lastError());
        return false;
    }
    // addBindValue fills the marks in call order, so these four calls must follow the column list.
    for (const AuditCheckpoint &c : checkpoints) {
        q.addBindValue(m_hostId);
        q.addBindValue(c.size);
        q.addBindValue(QString::fromLatin1(c.headHash));
        q.addBindValue(QString::fromUtf8(c.text));
    }
    if (!q.exec()) {
        m_connection.takeError(q.lastError());
        return false;
    }
    return true;
}
