// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class QSqlDatabase;
class QSqlQuery;
class SqliteConnection;

// Reads the results audit trail (table ResultsAudit) of an election database on a connection of
// its own, opened read-only, for the thread that creates it (a Qt SQL connection belongs to the
// thread that opened it). The trail is written by the results collection on another connection;
// WAL mode lets this reader run beside it without blocking its commits.
//
// The table appears with the first collection: until then the trail reads as empty.
class AuditReader
{
public:
    explicit AuditReader(const QString &path);
    ~AuditReader();
    AuditReader(const AuditReader &) = delete;
    AuditReader &operator=(const AuditReader &) = delete;

    // Opens the file read-only (never creates it); throws OperationError naming the file.
    void open();
    void close();
    bool isOpen() const { return bool(m_conn); }
    QString path() const { return m_path; }

    // Rows with Seq greater than afterSeq, in Seq order, at most limit of them.
    // Throws OperationError when the table cannot be read.
    QList<AuditRecord> rowsAfter(qint64 afterSeq, int limit);
    // The highest Seq of the trail, 0 when it is empty or absent.
    qint64 lastSeq();
    // The checkpoints kept beside the trail whose size is above afterSize, in size order, at most
    // limit of them; none when the file has no checkpoints (yet).
    QList<AuditCheckpoint> checkpointsAfter(qint64 afterSize, int limit);

    // The row held in 13 consecutive columns of a query, from the given one, in the order of the
    // record's fields (Seq ... Hash), and with withSignature the two columns after them (KeyId,
    // Signature); wherever the trail is kept, it reads back the same way.
    static AuditRecord recordAt(const QSqlQuery &query, int first, bool withSignature = false);
    // Whether the trail's table in the file has the signature columns (a trail of before signing,
    // in a file opened read-only, has not).
    static bool hasSignatureColumns(const QSqlDatabase &db);
    // The quoted column list that recordAt() reads, for the table as the file has it.
    static QString selectList(bool withSignature);
    // Every checkpoint kept in the file, in size order.
    static std::vector<AuditCheckpoint> readCheckpoints(const QSqlDatabase &db);

private:
    bool tablePresent();
    void requireOpen() const;

    QString m_path;
    std::shared_ptr<SqliteConnection> m_conn;
    bool m_tableChecked = false;
    bool m_signatureColumns = false;
};
