// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// Everything the results report shows, read from the election database in one read transaction,
// so the lists and the counts belong together.
struct ResultsReadout
{
    struct BoothWard
    {
        QVariant booth;
        QVariant ward;
    };   // distinct pairs of VotersList
    struct Candidate
    {
        QVariant ward;
        QVariant number;
        QString fname, mname, lname, code;
    };   // CandList
    struct Count
    {
        QVariant booth;
        QVariant candidate;
        QVariant votes;
    };   // ResultsList
    struct AuditRow
    {
        qint64 seq = 0;
        QString collectionId;
        QString kind;
        QString booth;
        QVariant candNo;
        QString timeUtc;
        QVariant newVotes;
    };

    QString fileLabel;
    QList<BoothWard> boothWards;   // by booth, then ward
    QList<Candidate> candidates;   // in table order
    QList<Count> counts;           // in table order
    // The results audit trail (table ResultsAudit) in Seq order; empty when the table is absent.
    std::optional<QList<AuditRow>> audit;

    // Throws OperationError naming the file and what is wrong.
    static ResultsReadout read(const QString &path);
};
