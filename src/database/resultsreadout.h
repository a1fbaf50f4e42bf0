// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/boothtrail.h"

#include <QList>
#include <QMap>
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
        qint64 voters = 0;   // the VotersList rows of the pair: the voters registered there
    };                       // distinct pairs of VotersList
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

    // A booth unit as the election office registered it (table BoothUnits, when present).
    struct BoothUnit
    {
        QVariant booth;
        QString serialNumber, manufacturer, model;
    };

    QString fileLabel;
    QList<BoothWard> boothWards;   // by booth, then ward
    QList<Candidate> candidates;   // in table order
    QList<Count> counts;           // in table order
    // The results audit trail (table ResultsAudit) in Seq order; empty when the table is absent
    // or the rows were not asked for.
    std::optional<QList<AuditRow>> audit;
    // What the trail says about each booth and about the certification; empty when the table
    // is absent.
    std::optional<BoothTrail> trail;
    // The election's own facts (table ElectionInfo: Name -> Value, when present), and the
    // booth units (table BoothUnits, when present).
    QMap<QString, QString> electionInfo;
    QList<BoothUnit> boothUnits;

    // The latest checkpoint the host signed of its trail (its text); empty when there is none.
    QByteArray checkpoint;

    struct Options
    {
        // Keep every audit row (the report's marks use them); without, only the summary is
        // kept, which is what exports of a large trail want.
        bool auditRows = true;
    };

    // Throws OperationError naming the file and what is wrong.
    static ResultsReadout read(const QString &path);
    // Only the newest certify or uncertify row of the trail (read-only; none when the file or the
    // table is not there). Throws OperationError when the file cannot be read.
    static BoothTrail::Certification readCertification(const QString &path);
    static ResultsReadout read(const QString &path, const Options &options);
};
