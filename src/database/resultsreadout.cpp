// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/resultsreadout.h"

#include "common/errors.h"
#include "database/auditrecord.h"
#include "database/electiondatabase.h"
#include "database/electionschema.h"
#include "database/sqliteconnection.h"

#include <QSqlError>
#include <QSqlQuery>

ResultsReadout ResultsReadout::read(const QString &path)
{
    auto conn = SqliteConnection::open(path, QStringLiteral("report"));
    ElectionSchema::requireTables(*conn);
    QSqlDatabase db = conn->database();
    ResultsReadout out;
    out.fileLabel = conn->fileLabel();

    QSqlQuery q(db);
    q.setForwardOnly(true);
    auto run = [&](const QString &sql) {
        if (!q.exec(sql))
            throw OperationError(QStringLiteral("%1: cannot be read: %2").arg(conn->fileLabel(), q.lastError().text()));
    };
    run(QStringLiteral("BEGIN"));
    run(QStringLiteral(
        "SELECT DISTINCT BoothNo, WardNo FROM VotersList WHERE BoothNo IS NOT NULL ORDER BY BoothNo, WardNo"));
    while (q.next())
        out.boothWards.append(BoothWard{q.value(0), q.value(1)});
    run(QStringLiteral("SELECT WardNo, SlNo, FName, MName, LName, Code FROM CandList ORDER BY rowid"));
    while (q.next()) {
        out.candidates.append(Candidate{q.value(0), q.value(1), q.value(2).toString(), q.value(3).toString(),
                                        q.value(4).toString(), q.value(5).toString()});
    }
    run(QStringLiteral("SELECT Booth_No, Cand_No, Votes FROM ResultsList ORDER BY rowid"));
    while (q.next())
        out.counts.append(Count{q.value(0), q.value(1), q.value(2)});

    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(AuditRecord::tableName());
    if (!q.exec())
        throw OperationError(QStringLiteral("%1: cannot be read: %2").arg(conn->fileLabel(), q.lastError().text()));
    const bool hasAudit = q.next();
    q.finish();
    if (hasAudit) {
        run(QStringLiteral("SELECT Seq, CollectionId, Kind, Booth, CandNo, TimeUtc, NewVotes FROM %1 ORDER BY Seq")
                .arg(SqliteConnection::quoted(AuditRecord::tableName())));
        QList<AuditRow> rows;
        while (q.next())
            rows.append(AuditRow{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString(), q.value(4), q.value(5).toString(), q.value(6)});
        out.audit = rows;
    }
    q.finish();
    run(QStringLiteral("COMMIT"));
    return out;
}
