// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dataio/importtarget.h"

#include <QHash>
#include <QString>

class Prompter;

// The start-up conversion of an election database in the previous system's format: when the
// election1.mdb in the working folder is an Access file, the operator is told so and offered its
// conversion. Its tables VotersList, CandList and ResultsList are imported into a new SQLite
// election1.mdb (built under a temporary name, then renamed into place); the Access file is kept
// beside it as election1-access.mdb (never deleted; a further "-2", "-3" ... when that name is
// taken).
namespace AccessConversion {

struct TableSource
{
    QString accessTable;   // the table of the Access file that fills the election table
    QString mapping;       // "SOURCE=TARGET,..." over the automatic mapping; empty: automatic
};

enum class Result {
    NotAccess,   // the file is not an Access database (or does not exist): nothing to do
    Converted,
    Declined,   // the operator chose not to convert, or not to convert without refused rows
    Failed,     // reported to the operator; the Access file is where it was
};

// Each election table from the Access table of the same name (letter case ignored) by default.
// A table the Access file lacks is created empty and named in the closing message; a file that
// has none of the three is not converted.
Result offer(const QString &path, Prompter &prompter, const QHash<QString, TableSource> &sources = {});

// Where the Access file is kept: election1-access.mdb beside it, or the first free "-N" name.
QString keptName(const QString &path);

}   // namespace AccessConversion
