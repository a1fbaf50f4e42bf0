// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/electiondbfixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
// Builds an SQLite election file: writeElectionDb() opens it on a temporary connection and calls
// fill() for each table inside one transaction. fill() creates the table and then inserts the rows
// through one prepared statement. The table must not exist yet, so writing a second time to a
// finished file fails at CREATE TABLE.
bool fill(QSqlDatabase &db, const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
          QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QLatin1Char(','))))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // One placeholder per column: three columns give VALUES (?,?,?).
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    q.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(QLatin1Char(','))));
    for (const QVariantList &row : rows) {
        // A short row is padded with NULL, so a ResultsList row of two values gets NULL votes;
        // values beyond the last column are ignored.
        for (int i = 0; i < columns.size(); ++i)
            q.bindValue(i, i < row.size() ? row[i] : QVariant());
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}
}   // namespace

bool writeElectionDb(const QString &path, const ElectionRows &rows, QString *error)
{
    const QString name = QUuid::createUuid().toString();
    bool ok = false;
    {
        // db lives in this inner block so that it is gone before removeDatabase() drops the
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
        } else {
            db.transaction();
            // The && chain stops at the first table that fails, which keeps that table's message
            // in *error.
            ok = fill(db, "VotersList",
                      {"WardNo INTEGER", "BoothNo INTEGER", "City TEXT", "SlNo INTEGER", "FName TEXT", "MName TEXT",
                       "LName TEXT", "Sex TEXT", "Age INTEGER", "DOB TEXT", "Address1 TEXT", "Address2 TEXT"},
                      rows.voters, error)
                && fill(db, "CandList",
                        {"WardNo INTEGER", "SlNo INTEGER", "FName TEXT", "MName TEXT", "LName TEXT", "Sex TEXT",
                         "Age INTEGER", "DOB TEXT", "Address1 TEXT", "Address2 TEXT", "Code TEXT"},
                        rows.candidates, error)
                && fill(db, "ResultsList", {"Booth_No INTEGER", "Cand_No INTEGER", "Votes INTEGER"}, rows.results,
                        error);
            // Commits only when all three tables were filled; otherwise closing the connection
            // makes SQLite roll the open transaction back.
            ok = ok && db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
