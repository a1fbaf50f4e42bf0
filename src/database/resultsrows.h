// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Prepares ResultsList for the results collection: for every booth found in VotersList, one row
// (Votes 0) for each candidate of that booth's ward in CandList (Cand_No = the candidate's SlNo),
// where the booth has no row for that candidate yet. Rows already there are left as they are.
// A booth that appears in VotersList with two or more wards gets no rows: which ward's candidates
// it should have is not known. Rows of booths that VotersList no longer has are left as they are,
// and named.
namespace ResultsRows {

struct BoothInWards
{
    QVariant booth;
    QVariantList wards;   // ascending
};

// A booth of VotersList with one ward: the rows it got, and how many candidates its ward has.
struct BoothRows
{
    QVariant booth;
    QVariant ward;
    qint64 added = 0;
    qint64 candidates = 0;   // of its ward in CandList; 0: the booth could get no rows
};

// Rows of ResultsList whose booth is not in VotersList.
struct OrphanRows
{
    QVariant booth;
    qint64 rows = 0;
};

struct Prepared
{
    qint64 added = 0;
    QList<BoothRows> booths;                    // by booth number
    QList<BoothInWards> boothsInSeveralWards;   // by booth number
    QList<OrphanRows> orphans;                  // by booth number
};

// One transaction on its own connection. Throws OperationError naming the file.
Prepared prepare(const QString &path);

}   // namespace ResultsRows
