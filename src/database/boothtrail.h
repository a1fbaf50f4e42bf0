// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/auditrecord.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>

// What the results audit trail says about each booth, and whether the results are certified,
// built one row at a time in Seq order: from the whole trail when a report is made, and row by
// row as the results worker commits them while the window shows the booth board. Only a summary
// is kept per booth, so a trail of millions of rows costs what the booths cost.
class BoothTrail
{
public:
    // One collection of a booth.
    struct Collection
    {
        QString id;
        QString startedUtc;
        QString lastUtc;   // the time of its newest row
        int counts = 0;    // "count" rows
        QVariant lastCandNo;
        bool completed = false;
        bool abandoned = false;
        QString reason;   // why it was abandoned
        // Counts echoed to the unit whose acknowledgement was never recorded: Cand_No -> count.
        QMap<qlonglong, qint64> pending;
        bool ended() const { return completed || abandoned; }
    };
    struct Booth
    {
        QString booth;   // the booth text as the unit sent it (of the newest collection)
        int collections = 0;
        int completedCollections = 0;
        QString firstStartedUtc;
        Collection last;   // the newest collection
        // The newest audited count of each candidate (Cand_No -> NewVotes), whichever
        // collection stored it.
        QHash<qlonglong, qint64> votes;
        bool counted() const { return !votes.isEmpty(); }
        // Cand_No of the counts in force that are below 0, in number order.
        QList<qlonglong> negativeCounts() const;
    };
    struct Certification
    {
        bool certified = false;
        qint64 seq = 0;   // the newest certify or uncertify row (0: none)
        QString timeUtc;
        QString reason;   // who certified (or undid it), as recorded
    };

    void apply(const AuditRecord &row);

    // By booth key (keyOf the booth text).
    const QHash<QString, Booth> &booths() const { return m_booths; }
    const Booth *booth(const QString &key) const;
    const Certification &certification() const { return m_certification; }
    qint64 lastSeq() const { return m_lastSeq; }
    qint64 rows() const { return m_rows; }

    // The key a booth or candidate number is compared by: a whole number in plain decimal
    // ("12" for 12, "12", " 012 "), other texts trimmed; empty for null.
    static QString keyOf(const QVariant &value);
    // The reason text recorded by the returning officer's step.
    static QString certificationReason(const QString &officer, const QString &second);

private:
    QHash<QString, Booth> m_booths;
    QHash<QString, QString> m_boothOfCollection;   // collection id -> booth key
    Certification m_certification;
    qint64 m_lastSeq = 0;
    qint64 m_rows = 0;
};
