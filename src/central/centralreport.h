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
    QStringList hosts;       // the hosts whose counts the booth has (that count, after a resolution)
    // "candidate 2: host-a=10, host-b=12" for each candidate two hosts reported: an open conflict,
    // and none of the booth's counts is in the totals until it is resolved.
    QStringList conflicts;
    QString resolution;   // "resolved for host-a by ... at ...; host-b set aside"; empty: none
};

struct WardTally
{
    QString ward;                          // empty: the booth's ward is unknown
    QList<QPair<qint64, qint64>> totals;   // (Cand_No, votes), by Cand_No
    QList<BoothReport> booths;             // by booth
};

// Per ward the totals per candidate and the booths that reported, from the counts whose signatures
// were checked. Within a host, its later count (by its own seq) replaces its earlier one. The same
// booth and candidate from two hosts is a conflict: the booth shows both values and both hosts,
// and none of its counts is in the totals until the returning officer names the host whose counts
// count (CentralAdmin::resolve); a count another host sends of it later opens the question again.
bool tally(const QSqlDatabase &db, QList<WardTally> *out, QString *error);
QString tallyText(const QList<WardTally> &wards);
// One line per ward and candidate: ward,candidate,votes,booths,conflicts (booth lists separated
// by spaces), with a header line.
QString tallyCsv(const QList<WardTally> &wards);
qint64 totalVotes(const QList<WardTally> &wards);

struct Verification
{
    QStringList report;        // what was checked, one line each
    QStringList problems;      // empty when everything holds
    QStringList notes;         // neither wrong nor proved: rows of before signing, rows set aside, rows waiting
    qint64 unsignedRows = 0;   // rows that carry no signature because they predate signing
    qint64 pendingRows = 0;    // rows whose signatures the district's check has not seen yet
    bool ok() const { return problems.isEmpty(); }
};

// Each host's chain on the server (rows 1, 2, 3 ... without gaps, every hash recomputed, every
// row linked to the one before); every row's signature against the host's enrolled keys, and sent
// by the host's own role; no time after the server received the row; every checkpoint extended by
// the trail held; no open conflict; and the current results equal to the newest counted rows.
bool verify(const QSqlDatabase &db, Verification *out, QString *error);

}   // namespace CentralReport
