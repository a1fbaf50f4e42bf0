// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/audittrail.h"

#include <QHash>
#include <QList>
#include <QSet>

class ResultsStore;
class VerifierKey;

// What kt-audit verify reports, from one reading of the trail in Seq order (a second one only
// where a finding must name a row found by its hash) and of ResultsList in rowid order: no row is
// kept, so that a trail of any length is checked in the same memory. Each row's hash and
// signature are checked on the threads of a pool, a bounded batch of rows at a time; the batches
// are taken back in order, so every finding is in the order of the rows, as the checks one by one
// give them. The file is read as it was when the reading began (a read transaction), and a file
// without the lookup index is given a temporary one.
struct TrailVerification
{
    qint64 rows = 0;
    qint64 lastSeq = 0;
    std::vector<AuditTrail::Finding> chain;
    std::vector<AuditTrail::Finding> counts;
    std::vector<AuditTrail::Finding> unaudited;
    std::vector<AuditTrail::Finding> duplicates;
    AuditTrail::SignatureCheck signatures;
    AuditTrail::LastCollections collections{false};
    // The hash of the first row whose seq is each of the sizes asked for (checkpoints' sizes).
    QHash<qint64, QByteArray> hashAt;

    // Throws OperationError when the file cannot be read.
    static TrailVerification run(ResultsStore &store, const QList<VerifierKey> &trusted, const QSet<qint64> &sizes);
};
