// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "database/recordset.h"

#include <QString>
#include <QStringList>
#include <memory>

// The election database "election1.mdb" in the working directory: a SQLite file with the tables
// VotersList, CandList and ResultsList. Every connection runs in WAL mode with synchronous=FULL,
// so an open cursor never blocks a commit and a committed row survives a crash.
class ElectionDatabase
{
public:
    static QString defaultFileName() { return QStringLiteral("election1.mdb"); }

    struct TableSpec
    {
        QString name;
        QStringList columns;   // in ordinal order
    };
    static const TableSpec &voters();       // VotersList: WardNo, BoothNo, City, SlNo, FName, ...
    static const TableSpec &candidates();   // CandList
    static const TableSpec &results();      // ResultsList: Booth_No, Cand_No, Votes

    explicit ElectionDatabase(const QString &path = defaultFileName());
    ~ElectionDatabase();
    ElectionDatabase(const ElectionDatabase &) = delete;
    ElectionDatabase &operator=(const ElectionDatabase &) = delete;

    // Opens the file (never creates it) and checks the three tables and their columns.
    // Returns false when anything is wrong; problems() then names the file and what is wrong,
    // one line per problem. Tables that are fine stay usable.
    bool open();
    QStringList problems() const;
    bool tableUsable(const QString &table) const;
    // Open, and its file can be written (a file opened read-only cannot store counts).
    bool writable() const;
    QString path() const;
    QString connectionName() const;   // the QSqlDatabase connection of this object

    // The number of records of one of the three tables; -1 when it cannot be read.
    int recordCount(const QString &table) const;

    // A streaming, forward-only cursor over the table in rowid order, positioned on its first
    // record. A table that cannot be read gives a cursor with no current record.
    std::unique_ptr<Recordset> openRecordset(const QString &table) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
