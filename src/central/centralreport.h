// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What the district reads from the central server: the schema's creation, the tally of the
// current results per ward, and the verification of every host's chain and of the results
// against the audited counts. Connections are the caller's (kt-central, tests).
namespace CentralReport {

// Creates the central schema or brings it up to date, in one transaction.
bool initSchema(const QSqlDatabase &db, QString *error);

struct BoothReport
{
    QString booth;
    int candidates = 0;      // candidates with a count
    bool complete = false;   // a collection of the booth ended after its last cycle
    QStringList hosts;       // the hosts whose counts the booth has
    QStringList conflicts;   // "candidate 2: host-a=10, host-b=12" where the hosts differ
};

struct WardTally
{
    QString ward;                          // empty: the booth's ward is unknown
    QList<QPair<qint64, qint64>> totals;   // (Cand_No, votes), by Cand_No
    QList<BoothReport> booths;             // by booth
};

// Per ward the totals per candidate and the booths that reported. A booth counted by several
// hosts contributes, per candidate, the newest count (by the time the host recorded it); where
// the hosts' counts differ the booth carries a conflict.
bool tally(const QSqlDatabase &db, QList<WardTally> *out, QString *error);
QString tallyText(const QList<WardTally> &wards);
// One line per ward and candidate: ward,candidate,votes,booths,conflicts (booth lists separated
// by spaces), with a header line.
QString tallyCsv(const QList<WardTally> &wards);
qint64 totalVotes(const QList<WardTally> &wards);

struct Verification
{
    QStringList report;     // what was checked, one line each
    QStringList problems;   // empty when everything holds
    bool ok() const { return problems.isEmpty(); }
};

// Each host's chain on the server (rows 1, 2, 3 ... without gaps, every hash recomputed, every
// row linked to the one before), and the current results equal to the newest audited counts.
bool verify(const QSqlDatabase &db, Verification *out, QString *error);

}   // namespace CentralReport
