// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/resultsreadout.h"

#include "common/errors.h"
#include "database/auditrecord.h"
#include "database/electiondatabase.h"
#include "database/electionschema.h"
#include "database/sqliteconnection.h"

#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Audit rows repeat their collection id, kind and booth text: one copy of each is kept.
class Interned
{
public:
    // QString shares its buffer between copies, so returning the stored copy lets the text just
    // read from the row be freed: a collection of 5,000 rows then holds its id once, not 5,000
    // times.
    QString operator()(const QString &text)
    {
        const auto it = m_texts.constFind(text);
        if (it != m_texts.cend())
            return *it;
        m_texts.insert(text);
        return text;
    }

private:
    QSet<QString> m_texts;
};

}   // namespace

ResultsReadout ResultsReadout::read(const QString &path)
{
    return read(path, Options());
}

ResultsReadout ResultsReadout::read(const QString &path, const Options &options)
{
    // Declared before db and q, so the connection outlives both when the function returns or
    // throws.
    auto conn = SqliteConnection::open(path, QStringLiteral("report"));
    ElectionSchema::requireTables(*conn);
    QSqlDatabase db = conn->database();
    ResultsReadout out;
    out.fileLabel = conn->fileLabel();

    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Running the next statement on q discards the result of the previous one, so each result must
    // be read to its end before the next run().
    auto run = [&](const QString &sql) {
        if (!q.exec(sql))
            throw OperationError(QStringLiteral("%1: cannot be read: %2").arg(conn->fileLabel(), q.lastError().text()));
    };
    // A plain BEGIN takes no snapshot yet; the first SELECT does, and the later ones up to COMMIT
    // see that same state even if a count is stored meanwhile. The requireTables() check above
    // runs before it.
    run(QStringLiteral("BEGIN"));
    // A booth found in two wards gives two entries: 300 voters of booth 12 in ward 3 and 5 in ward
    // 4 become (12, 3, 300) and (12, 4, 5). Rows with a null ward form a group of their own.
    run(QStringLiteral("SELECT BoothNo, WardNo, COUNT(*) FROM VotersList WHERE BoothNo IS NOT NULL "
                       "GROUP BY BoothNo, WardNo ORDER BY BoothNo, WardNo"));
    while (q.next())
        out.boothWards.append(BoothWard{q.value(0), q.value(1), q.value(2).toLongLong()});
    run(QStringLiteral("SELECT WardNo, SlNo, FName, MName, LName, Code FROM CandList ORDER BY rowid"));
    while (q.next()) {
        // Ward and number stay QVariant, so a null remains distinguishable from 0 or an empty
        // text; the name parts and the code become plain strings, where a null reads as empty.
        out.candidates.append(Candidate{q.value(0), q.value(1), q.value(2).toString(), q.value(3).toString(),
                                        q.value(4).toString(), q.value(5).toString()});
    }
    run(QStringLiteral("SELECT Booth_No, Cand_No, Votes FROM ResultsList ORDER BY rowid"));
    while (q.next())
        out.counts.append(Count{q.value(0), q.value(1), q.value(2)});

    auto hasTable = [&](const QString &name) {
        // SQLite table names ignore case, so the lookup does too.
        q.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
        q.addBindValue(name);
        if (!q.exec())
            throw OperationError(QStringLiteral("%1: cannot be read: %2").arg(conn->fileLabel(), q.lastError().text()));
        const bool found = q.next();
        q.finish();
        return found;
    };
    // An optional table that is there must have its columns: a mistake in it is named.
    auto hasOptionalTable = [&](const ElectionDatabase::TableSpec &table) {
        if (!hasTable(table.name))
            return false;
        // An empty text means that the columns are as expected.
        const QString problem = conn->checkTable(table.name, table.columns);
        if (!problem.isEmpty())
            throw OperationError(problem);
        return true;
    };
    // Without the table both audit and trail stay unset; with a table that has no rows, trail is
    // set but has had no row applied.
    if (hasTable(AuditRecord::tableName())) {
        run(QStringLiteral("SELECT Seq, CollectionId, Kind, Booth, CandNo, TimeUtc, NewVotes, Reason FROM %1 "
                           "ORDER BY Seq")
                .arg(SqliteConnection::quoted(AuditRecord::tableName())));
        Interned interned;
        QList<AuditRow> rows;
        BoothTrail trail;
        // One record serves all rows: the eight selected columns are overwritten in each pass, and
        // the other fields keep their defaults. Code in BoothTrail::apply() that needs another
        // column, such as the ward, needs it added to the SELECT as well.
        AuditRecord record;
        while (q.next()) {
            record.seq = q.value(0).toLongLong();
            record.collectionId = interned(q.value(1).toString());
            record.kind = interned(q.value(2).toString());
            record.booth = interned(q.value(3).toString());
            record.candNo = q.value(4);
            record.timeUtc = q.value(5).toString();
            record.newVotes = q.value(6);
            record.reason = q.value(7).toString();
            // The trail takes the rows one by one in Seq order, whether or not they are kept. The
            // reason reaches only the trail, since AuditRow has no field for it.
            trail.apply(record);
            if (options.auditRows)
                rows.append(AuditRow{record.seq, record.collectionId, record.kind, record.booth, record.candNo,
                                     record.timeUtc, record.newVotes});
        }
        if (options.auditRows)
            out.audit = rows;
        out.trail = std::move(trail);
    }
    if (hasOptionalTable(ElectionSchema::electionInfo())) {
        run(SqliteConnection::selectStatement(ElectionSchema::electionInfo().name,
                                              ElectionSchema::electionInfo().columns));
        // Names are trimmed before they become keys, so two that differ only in outer spaces are
        // one entry, and the row read last wins.
        while (q.next())
            out.electionInfo.insert(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
    }
    if (hasOptionalTable(ElectionSchema::boothUnits())) {
        run(SqliteConnection::selectStatement(ElectionSchema::boothUnits().name, ElectionSchema::boothUnits().columns));
        while (q.next())
            out.boothUnits.append(BoothUnit{q.value(0), q.value(1).toString().trimmed(),
                                            q.value(2).toString().trimmed(), q.value(3).toString().trimmed()});
    }
    q.finish();
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(AuditCheckpoint::tableName());
    if (q.exec() && q.next()) {
        q.finish();
        // Size is the Seq of the last audit row a checkpoint covers, so the largest is the latest:
        // of checkpoints at 40 and 95, the one at 95 is taken.
        run(QStringLiteral("SELECT Checkpoint FROM ResultsCheckpoint ORDER BY Size DESC LIMIT 1"));
        if (q.next())
            out.checkpoint = q.value(0).toString().toUtf8();
    }
    // A SELECT still in progress would hold the read transaction open past the COMMIT.
    q.finish();
    run(QStringLiteral("COMMIT"));
    return out;
}

BoothTrail::Certification ResultsReadout::readCertification(const QString &path)
{
    BoothTrail::Certification c;
    // A missing file is an ordinary case and gives the default Certification, as do a missing
    // audit table and a trail without either kind of row.
    if (!QFileInfo::exists(path))
        return c;
    SqliteConnection::Options options;
    options.readOnly = true;
    auto conn = SqliteConnection::open(path, QStringLiteral("certification"), options);
    QSqlQuery q(conn->database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    q.addBindValue(AuditRecord::tableName());
    if (!q.exec())
        throw OperationError(QStringLiteral("%1: cannot be read: %2").arg(conn->fileLabel(), q.lastError().text()));
    const bool present = q.next();
    q.finish();
    if (!present)
        return c;
    // Only the newest of the two kinds counts: after a certify at Seq 50 and an uncertify at Seq
    // 80, the row at 80 is returned and certified is false. Rows of other kinds written later do
    // not change the answer.
    q.prepare(QStringLiteral("SELECT Seq, TimeUtc, Kind, Reason FROM %1 WHERE Kind IN (?, ?) ORDER BY Seq DESC LIMIT 1")
                  .arg(SqliteConnection::quoted(AuditRecord::tableName())));
    q.addBindValue(QString::fromLatin1(AuditRecord::KindCertify));
    q.addBindValue(QString::fromLatin1(AuditRecord::KindUncertify));
    if (!q.exec())
        throw OperationError(QStringLiteral("%1: cannot be read: %2").arg(conn->fileLabel(), q.lastError().text()));
    if (q.next()) {
        c.seq = q.value(0).toLongLong();
        c.timeUtc = q.value(1).toString();
        // The WHERE clause lets through two kinds only, so anything but KindCertify here is an
        // uncertify row, whose time and reason are returned too.
        c.certified = q.value(2).toString() == QLatin1String(AuditRecord::KindCertify);
        c.reason = q.value(3).toString();
    }
    q.finish();
    return c;
}
