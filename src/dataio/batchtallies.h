// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/resultsreadout.h"

#include <QString>
#include <QStringList>

// The booths' counts for a risk-limiting audit by batch comparison: a header "Batch Name", then
// one column per "Contest - Candidate" (the ward's title and the candidate's name), and one row
// per booth with stored counts ("Booth 12") holding the booth's counts for its own ward's
// candidates. The cells of the other wards' candidates, whom its voters could not vote for, stay
// empty, as does a candidate of its ward with no ResultsList row: only counts taken are numbers.
// Booths without counts yet, and booths whose ward is not known, are not rows: notCollected and
// wardNotKnown name them. The rows are written as they are made, so a district's file of
// thousands of booths and columns never sits in memory.
struct BatchTallies
{
    int rows = 0;
    int columns = 0;            // contest and candidate columns
    QStringList notCollected;   // booth numbers
    QStringList wardNotKnown;   // booth numbers

    // UTF-8, comma, LF; throws OperationError naming the file. The file appears whole or not at all.
    static BatchTallies save(const ResultsReadout &readout, const QString &path);
};
