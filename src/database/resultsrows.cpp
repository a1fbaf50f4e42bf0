// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/resultsrows.h"

#include "common/errors.h"
#include "database/electiondatabase.h"
#include "database/electionschema.h"
#include "database/sqliteconnection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace ResultsRows {

// The three reports are read before the INSERT, in the same transaction, so they describe the
// table as it was found; read afterwards, each booth's missing rows would count as 0. A second run
// on unchanged tables adds nothing, because pairs that have a row are skipped.
Prepared prepare(const QString &path)
{
    auto conn = SqliteConnection::open(path, QStringLiteral("prepare"));
    ElectionSchema::requireTables(*conn);
    QSqlDatabase db = conn->database();
    // Takes the error text before the rollback, and returns the exception instead of throwing it,
    // so that each caller's throw shows where the function ends.
    auto failed = [&](const QSqlQuery &q) {
        const QString why = q.lastError().text();
        db.rollback();
        return OperationError(
            QStringLiteral("%1: the results rows cannot be prepared: %2").arg(conn->fileLabel(), why));
    };

    if (!db.transaction())
        throw OperationError(
            QStringLiteral("%1: cannot start writing: %2").arg(conn->fileLabel(), db.lastError().text()));

    Prepared out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Null wards do not count: a booth with ward 3 and some null wards has one ward and is not
    // listed here. A booth with only null wards is in neither this list nor booths.
    if (!q.exec(QStringLiteral("SELECT DISTINCT BoothNo, WardNo FROM VotersList "
                               "WHERE BoothNo IS NOT NULL AND WardNo IS NOT NULL "
                               "AND BoothNo IN (SELECT BoothNo FROM VotersList WHERE WardNo IS NOT NULL "
                               "GROUP BY BoothNo HAVING COUNT(DISTINCT WardNo) > 1) "
                               "ORDER BY BoothNo, WardNo")))
        throw failed(q);
    while (q.next()) {
        const QVariant booth = q.value(0);
        // The rows come sorted by booth, so comparing with the last entry is enough: (7, 2) and
        // (7, 5) become one entry for booth 7 with wards 2 and 5.
        if (out.boothsInSeveralWards.isEmpty() || out.boothsInSeveralWards.last().booth != booth)
            out.boothsInSeveralWards.append(BoothInWards{booth, {}});
        out.boothsInSeveralWards.last().wards.append(q.value(1));
    }
    q.finish();

    // Every booth with one ward, how many candidates its ward has, and how many rows it lacks.
    if (!q.exec(QStringLiteral(
            "SELECT b.BoothNo, b.WardNo, "
            "(SELECT COUNT(DISTINCT c.SlNo) FROM CandList AS c WHERE c.WardNo = b.WardNo AND c.SlNo IS NOT NULL), "
            "(SELECT COUNT(DISTINCT c.SlNo) FROM CandList AS c WHERE c.WardNo = b.WardNo AND c.SlNo IS NOT NULL "
            " AND NOT EXISTS (SELECT 1 FROM ResultsList AS r WHERE r.Booth_No = b.BoothNo AND r.Cand_No = c.SlNo)) "
            "FROM (SELECT BoothNo, MIN(WardNo) AS WardNo FROM VotersList "
            " WHERE BoothNo IS NOT NULL AND WardNo IS NOT NULL "
            " GROUP BY BoothNo HAVING COUNT(DISTINCT WardNo) = 1) AS b ORDER BY b.BoothNo")))
        throw failed(q);
    // The SELECT gives the ward's total before the missing rows, while BoothRows takes added
    // first, hence value(3) before value(2). For a ward with candidates 1, 2 and 3 and a booth
    // that has a row for 1 only, added is 2 and candidates is 3.
    while (q.next())
        out.booths.append(BoothRows{q.value(0), q.value(1), q.value(3).toLongLong(), q.value(2).toLongLong()});
    q.finish();
    // Both null tests matter: a null booth compared by NOT IN gives null, not true, and a single
    // null in the inner list would keep NOT IN from ever being true.
    if (!q.exec(QStringLiteral("SELECT Booth_No, COUNT(*) FROM ResultsList WHERE Booth_No IS NULL OR Booth_No NOT IN "
                               "(SELECT BoothNo FROM VotersList WHERE BoothNo IS NOT NULL) "
                               "GROUP BY Booth_No ORDER BY Booth_No")))
        throw failed(q);
    while (q.next())
        out.orphans.append(OrphanRows{q.value(0), q.value(1).toLongLong()});
    q.finish();

    // Booths with exactly one ward; the candidates of that ward; the pairs that have no row yet.
    if (!q.exec(QStringLiteral("INSERT INTO ResultsList (Booth_No, Cand_No, Votes) "
                               "SELECT DISTINCT b.BoothNo, c.SlNo, 0 FROM "
                               "(SELECT BoothNo, MIN(WardNo) AS WardNo, MIN(rowid) AS firstRow FROM VotersList "
                               " WHERE BoothNo IS NOT NULL AND WardNo IS NOT NULL "
                               " GROUP BY BoothNo HAVING COUNT(DISTINCT WardNo) = 1) AS b "
                               "JOIN CandList AS c ON c.WardNo = b.WardNo "
                               "WHERE c.SlNo IS NOT NULL AND NOT EXISTS "
                               "(SELECT 1 FROM ResultsList AS r WHERE r.Booth_No = b.BoothNo AND r.Cand_No = c.SlNo) "
                               "ORDER BY b.firstRow, c.rowid")))
        throw failed(q);
    // Asked before finish(), since an inactive query answers -1.
    out.added = q.numRowsAffected();
    q.finish();
    // The new rows become visible to other connections only here.
    if (!db.commit())
        throw OperationError(
            QStringLiteral("%1: the results rows cannot be saved: %2").arg(conn->fileLabel(), db.lastError().text()));
    return out;
}

}   // namespace ResultsRows
