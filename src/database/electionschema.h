// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/electiondatabase.h"

#include <QList>
#include <QString>

class SqliteConnection;

// The column types of the three election tables, and the creation of a new election database
// file holding them (empty). Integer columns hold whole numbers, text columns hold text (dates
// included, as the previous system's lists wrote them).
namespace ElectionSchema {

enum class ColumnType {
    Integer,
    Text
};

struct Column
{
    QString name;
    ColumnType type;
};

// The columns of VotersList, CandList or ResultsList in ordinal order; empty for any other name.
QList<Column> columnsOf(const QString &table);

// The three tables, in the order VotersList, CandList, ResultsList.
QList<const ElectionDatabase::TableSpec *> tables();

// Two tables an election office may add, read where they are there:
//   ElectionInfo (Name, Value): the election's own facts, one row each - ElectionName,
//     ElectionDate (yyyy-mm-dd), ElectionType, Issuer, IssuerAbbreviation, Jurisdiction, and
//     Test (1 or "true": the database is a test or training election);
//   BoothUnits (Booth_No, SerialNumber, Manufacturer, Model): the booth unit deployed at each booth.
const ElectionDatabase::TableSpec &electionInfo();
const ElectionDatabase::TableSpec &boothUnits();

// Throws OperationError (the check's own text) unless the connection's three tables are there
// with their columns.
void requireTables(const SqliteConnection &connection);

// The number of rows of one of the three tables, read on a read-only connection of its own; -1
// when the file or the table cannot be read.
qint64 rowCount(const QString &path, const QString &table);

// Creates a new SQLite file at path with the three tables (and, when asked, the two optional
// ones), in WAL mode. The file must not exist. Throws OperationError naming the file.
void createDatabase(const QString &path, bool withOptionalTables = false);

}   // namespace ElectionSchema
