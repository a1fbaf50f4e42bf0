// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Prepares ResultsList for the results collection: for every booth found in VotersList, one row
// (Votes 0) for each candidate of that booth's ward in CandList (Cand_No = the candidate's SlNo),
// where the booth has no row for that candidate yet. Rows already there are left as they are.
// A booth that appears in VotersList with two or more wards gets no rows: which ward's candidates
// it should have is not known.
namespace ResultsRows {

struct BoothInWards
{
    QVariant booth;
    QVariantList wards;   // ascending
};

struct Prepared
{
    qint64 added = 0;
    QList<BoothInWards> boothsInSeveralWards;   // by booth number
};

// One transaction on its own connection. Throws OperationError naming the file.
Prepared prepare(const QString &path);

}   // namespace ResultsRows
