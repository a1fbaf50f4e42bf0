// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"

#include <QString>
#include <QVariant>
#include <memory>

class TrailSigner;

// Appends chained rows to the results audit trail (ResultsAudit, created when absent) of an
// election database file, as the results collection does: Seq continues after the last row and
// PrevHash is the last row's Hash; with a signer each row is signed and checkpoints can be
// written. Tests and benchmarks use it to give the forwarder a trail.
class AuditTrailWriter
{
public:
    explicit AuditTrailWriter(const QString &path, std::shared_ptr<TrailSigner> signer = {});
    ~AuditTrailWriter();
    AuditTrailWriter(const AuditTrailWriter &) = delete;
    AuditTrailWriter &operator=(const AuditTrailWriter &) = delete;

    bool isOpen() const { return m_open; }
    QString errorString() const { return m_error; }

    // Fills in seq, prevHash and hash (and timeUtc, collectionId, device when empty), writes the
    // row in a transaction of its own and returns it; seq stays 0 when the write failed.
    AuditRecord append(AuditRecord row);
    // A count row: the booth's candidate now has the given votes.
    AuditRecord appendCount(const QString &booth, const QVariant &ward, int candNo, int votes);
    // Changes a stored row behind the chain's back (tests of the chain checks).
    bool tamper(qint64 seq, const QString &column, const QVariant &value);
    // A checkpoint of the trail as it stands, signed by the signer and kept with the trail;
    // returns its text (empty when it could not be written).
    QByteArray appendCheckpoint();

    qint64 lastSeq() const { return m_last.seq; }

private:
    QString m_connection;
    std::shared_ptr<TrailSigner> m_signer;
    bool m_open = false;
    QString m_error;
    AuditRecord m_last;
};
