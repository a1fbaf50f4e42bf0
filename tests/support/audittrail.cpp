// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/audittrail.h"

#include "signing/trailsigner.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

// Writes a hash-chained audit trail into an SQLite file so that tests have real rows to check, and
// can damage them on purpose. Opening creates the tables and picks up the chain at the highest
// stored Seq; a failure leaves its text in m_error and m_open unset. Each append links the new row
// to m_last, hashes it, signs it if there is a signer, and stores it in one transaction. m_last is
// the shared state: it moves only after a commit, and checkpoints are made from it. The connection
// has a unique name, so several writers can exist side by side.
AuditTrailWriter::AuditTrailWriter(const QString &path, std::shared_ptr<TrailSigner> signer)
    : m_connection(QStringLiteral("audit-trail-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_signer(std::move(signer))
{
    // Stands as the previous hash of the first row while the table is empty.
    m_last.hash = AuditRecord::genesisHash();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // Another connection may hold the write lock; SQLite then retries for up to 5 seconds before
    // it reports busy.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    QSqlQuery q(db);
    // The chain stops at the first statement that fails, so lastError() belongs to that one.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.exec(QStringLiteral("PRAGMA synchronous=FULL"))
        || !q.exec(AuditRecord::createTableStatement()) || !q.exec(AuditCheckpoint::createTableStatement())) {
        m_error = q.lastError().text();
        return;
    }
    // Continues an existing trail: if the highest stored Seq is 41, the next append gets 42 and
    // links to the hash of row 41.
    if (q.exec(QStringLiteral("SELECT Seq, Hash FROM ResultsAudit ORDER BY Seq DESC LIMIT 1")) && q.next()) {
        m_last.seq = q.value(0).toLongLong();
        m_last.hash = q.value(1).toString().toLatin1();
    }
    m_open = true;
}

AuditTrailWriter::~AuditTrailWriter()
{
    {
        // The inner block ends the life of this handle before removeDatabase(), which warns if the
        // connection is still in use. The false keeps a closed database from being opened just to
        // close it.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

namespace {
// A null QString binds as SQL NULL; the trail's text columns are NOT NULL.
QVariant text(const QString &s)
{
    return QVariant(s.isNull() ? QStringLiteral("") : s);
}
}   // namespace

// Returns the row as stored, with number, hashes and signature filled in. On failure the returned
// row has Seq 0 and the chain stays where it was, so the next append tries the same number again.
AuditRecord AuditTrailWriter::append(AuditRecord row)
{
    row.seq = m_last.seq + 1;
    row.prevHash = m_last.hash;
    // The defaults go in before computeHash(), so that the record that is hashed is the one that
    // is stored.
    if (row.timeUtc.isEmpty())
        row.timeUtc = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    if (row.collectionId.isEmpty())
        row.collectionId = QStringLiteral("c1");
    if (row.device.isEmpty())
        row.device = QStringLiteral("/dev/ttyS0");
    row.hash = row.computeHash();
    // The signature covers the finished hash, so this has to come after computeHash().
    if (m_signer) {
        const TrailSigner::RowSignature s = m_signer->signRow(row.hash);
        row.keyId = s.keyId;
        row.signature = s.signature;
    }

    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO ResultsAudit (Seq, TimeUtc, CollectionId, Kind, Booth, Ward, CandNo, "
                             "OldVotes, NewVotes, Device, Reason, PrevHash, Hash, KeyId, Signature) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // A null variant of string type binds as SQL NULL, which is how an unsigned row stores its key
    // id and signature.
    const QVariant noText(QMetaType::fromType<QString>());
    // Binding is by position: these 15 values must stay in the order of the column list above.
    for (const QVariant &v : {QVariant(row.seq), text(row.timeUtc), text(row.collectionId), text(row.kind),
                              text(row.booth), row.ward, row.candNo, row.oldVotes, row.newVotes, text(row.device),
                              text(row.reason), QVariant(QString::fromLatin1(row.prevHash)),
                              QVariant(QString::fromLatin1(row.hash)), row.isSigned() ? QVariant(row.keyId) : noText,
                              row.isSigned() ? QVariant(QString::fromLatin1(row.signature)) : noText})
        q.addBindValue(v);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        row.seq = 0;
        return row;
    }
    if (!q.exec() || !db.commit()) {
        // If the insert worked and the commit failed, the query has no error and the database's
        // own is taken. It is read before the rollback, which could replace it.
        m_error = q.lastError().isValid() ? q.lastError().text() : db.lastError().text();
        db.rollback();
        row.seq = 0;
        return row;
    }
    // Only a committed row becomes the new end of the chain.
    m_last = row;
    return row;
}

AuditRecord AuditTrailWriter::appendCount(const QString &booth, const QVariant &ward, int candNo, int votes)
{
    AuditRecord row;
    row.kind = QString::fromLatin1(AuditRecord::KindCount);
    row.booth = booth;
    row.ward = ward;
    row.candNo = candNo;
    row.newVotes = votes;
    return append(row);
}

// Changes one stored column behind the chain's back: the hash is not recomputed, no new signature
// is made and m_last stays as it was. A check of the trail can then find the mismatch.
bool AuditTrailWriter::tamper(qint64 seq, const QString &column, const QVariant &value)
{
    // SQL cannot bind a column name as a parameter, so it is put into the statement text; the
    // value and Seq are bound.
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The column name comes from the test itself.
    q.prepare(QStringLiteral("UPDATE ResultsAudit SET %1 = ? WHERE Seq = ?").arg(column));
    q.addBindValue(value);
    q.addBindValue(seq);
    // An UPDATE that matches no row still succeeds, so the count is checked too: an unknown Seq
    // gives false.
    return q.exec() && q.numRowsAffected() == 1;
}

// Signs the current end of the chain, stores the checkpoint and returns its text. The result is
// empty without a signer, with no rows yet, or when the insert fails.
QByteArray AuditTrailWriter::appendCheckpoint()
{
    if (!m_signer || m_last.seq == 0)
        return {};
    const QByteArray text = m_signer->checkpoint(m_last.seq, m_last.hash);
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.prepare(
        QStringLiteral("INSERT INTO ResultsCheckpoint (Size, HeadHash, CreatedUtc, Checkpoint) VALUES (?, ?, ?, ?)"));
    // The last Seq serves as the size, which equals the number of rows as long as they are
    // numbered from 1 without gaps.
    q.addBindValue(m_last.seq);
    q.addBindValue(QString::fromLatin1(m_last.hash));
    q.addBindValue(m_last.timeUtc);
    q.addBindValue(QString::fromUtf8(text));
    if (!q.exec()) {
        m_error = q.lastError().text();
        return {};
    }
    return text;
}
