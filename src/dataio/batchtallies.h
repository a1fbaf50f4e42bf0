// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/resultsreadout.h"

#include <QList>
#include <QString>
#include <QStringList>

// The booths' counts for a risk-limiting audit by batch comparison: a header "Batch Name", then
// one column per "Contest - Candidate" (the ward's title and the candidate's name), and one row
// per booth with stored counts ("Booth 12"), holding the booth's counts for its own ward's
// candidates and 0 for the candidates of the other wards, whom its voters could not vote for. A
// candidate of its ward with no ResultsList row stays empty. Booths without counts yet, and booths
// whose ward is not known, are not rows: notCollected and wardNotKnown name them.
struct BatchTallies
{
    QStringList header;
    QList<QStringList> rows;
    QStringList notCollected;   // booth numbers
    QStringList wardNotKnown;   // booth numbers

    static BatchTallies build(const ResultsReadout &readout);
    // UTF-8, comma, LF; throws OperationError naming the file.
    void save(const QString &path) const;
};
