// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/centralreport.h"

#include "central/centralschema.h"
#include "common/csvtext.h"
#include "database/auditreader.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

// Wards and booths in their natural order: numbers by value, before texts.
bool naturalLess(const QString &a, const QString &b)
{
    bool aNum = false;
    bool bNum = false;
    const qlonglong x = a.toLongLong(&aNum);
    const qlonglong y = b.toLongLong(&bNum);
    if (aNum && bNum && x != y)
        return x < y;
    if (aNum != bNum)
        return aNum;
    return a < b;
}

bool run(QSqlQuery &q, const QString &statement, QString *error)
{
    q.setForwardOnly(true);
    if (q.exec(statement))
        return true;
    const QString code = q.lastError().nativeErrorCode();
    if (code == QLatin1String("42P01") || code == QLatin1String("3F000"))
        *error = QStringLiteral("the central schema is missing: %1").arg(CentralSchema::initHint());
    else
        *error = q.lastError().text();
    return false;
}

QString wardLabel(const QString &ward)
{
    return ward.isEmpty() ? QStringLiteral("(ward unknown)") : QStringLiteral("Ward %1").arg(ward);
}

}   // namespace

bool CentralReport::initSchema(const QSqlDatabase &constDb, QString *error)
{
    QSqlDatabase db = constDb;
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // "already exists, skipping" is what a second run is expected to say: not worth a notice.
    q.exec(QStringLiteral("SET LOCAL client_min_messages = warning"));
    for (const QString &s : CentralSchema::createStatements()) {
        if (!q.exec(s)) {
            *error = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

bool CentralReport::tally(const QSqlDatabase &db, QList<WardTally> *out, QString *error)
{
    QMap<QString, WardTally> wards;
    QSqlQuery q(db);
    // The newest count of each booth and candidate, whichever host sent it.
    if (!run(
            q,
            QStringLiteral("WITH chosen AS (SELECT DISTINCT ON (booth, cand_no) booth, cand_no, ward, votes "
                           "  FROM kt_central.results ORDER BY booth, cand_no, time_utc DESC, host_name DESC, host_id) "
                           "SELECT coalesce(ward, ''), cand_no, sum(votes) FROM chosen GROUP BY 1, 2"),
            error))
        return false;
    while (q.next()) {
        WardTally &w = wards[q.value(0).toString()];
        w.ward = q.value(0).toString();
        w.totals.append({q.value(1).toLongLong(), q.value(2).toLongLong()});
    }

    QMap<QString, QStringList> conflicts;
    if (!run(q,
             QStringLiteral(
                 "SELECT booth, cand_no, string_agg(host_name || '=' || votes, ', ' ORDER BY host_name, host_id) "
                 "FROM kt_central.results GROUP BY booth, cand_no HAVING count(DISTINCT votes) > 1 "
                 "ORDER BY booth, cand_no"),
             error))
        return false;
    while (q.next())
        conflicts[q.value(0).toString()]
            << QStringLiteral("candidate %1: %2").arg(QString::number(q.value(1).toLongLong()), q.value(2).toString());

    if (!run(q,
             QStringLiteral(
                 "SELECT r.booth, coalesce((array_agg(r.ward ORDER BY r.time_utc DESC))[1], ''), "
                 "  count(DISTINCT r.cand_no), string_agg(DISTINCT r.host_name, ' '), "
                 "  EXISTS (SELECT 1 FROM kt_central.audit a WHERE a.kind = 'complete' AND a.booth = r.booth) "
                 "FROM kt_central.results r GROUP BY r.booth"),
             error))
        return false;
    while (q.next()) {
        BoothReport b;
        b.booth = q.value(0).toString();
        b.candidates = q.value(2).toInt();
        b.hosts = q.value(3).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        b.complete = q.value(4).toBool();
        b.conflicts = conflicts.value(b.booth);
        WardTally &w = wards[q.value(1).toString()];
        w.ward = q.value(1).toString();
        w.booths << b;
    }

    out->clear();
    for (WardTally &w : wards) {
        std::sort(w.totals.begin(), w.totals.end());
        std::sort(w.booths.begin(), w.booths.end(),
                  [](const BoothReport &a, const BoothReport &b) { return naturalLess(a.booth, b.booth); });
        out->append(w);
    }
    std::sort(out->begin(), out->end(), [](const WardTally &a, const WardTally &b) {
        if (a.ward.isEmpty() != b.ward.isEmpty())
            return b.ward.isEmpty();   // the unknown ward last
        return naturalLess(a.ward, b.ward);
    });
    return true;
}

QString CentralReport::tallyText(const QList<WardTally> &wards)
{
    QString out;
    if (wards.isEmpty())
        return QStringLiteral("No results have reached the server yet.\n");
    for (const WardTally &w : wards) {
        out += wardLabel(w.ward) + QLatin1Char('\n');
        out += QStringLiteral("  %1 %2\n").arg(QStringLiteral("Candidate"), -10).arg(QStringLiteral("Votes"), 10);
        qint64 sum = 0;
        for (const auto &t : w.totals) {
            out += QStringLiteral("  %1 %2\n").arg(t.first, -10).arg(t.second, 10);
            sum += t.second;
        }
        out += QStringLiteral("  %1 %2\n").arg(QStringLiteral("All"), -10).arg(sum, 10);
        out += QStringLiteral("  Booths reported: %1\n").arg(w.booths.size());
        for (const BoothReport &b : w.booths) {
            out += QStringLiteral("    Booth %1: %2, %3 candidate(s), from %4")
                       .arg(b.booth, b.complete ? QStringLiteral("complete") : QStringLiteral("partial"),
                            QString::number(b.candidates), b.hosts.join(QLatin1String(", ")));
            if (!b.conflicts.isEmpty())
                out += QStringLiteral("; CONFLICT, the hosts differ: ") + b.conflicts.join(QLatin1String("; "));
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QString CentralReport::tallyCsv(const QList<WardTally> &wards)
{
    QString out = QStringLiteral("ward,candidate,votes,booths,conflicts\n");
    for (const WardTally &w : wards) {
        QStringList booths;
        QStringList conflicting;
        for (const BoothReport &b : w.booths) {
            booths << b.booth;
            if (!b.conflicts.isEmpty())
                conflicting << b.booth;
        }
        for (const auto &t : w.totals) {
            out += QStringList{csvField(w.ward), QString::number(t.first), QString::number(t.second),
                               csvField(booths.join(QLatin1Char(' '))), csvField(conflicting.join(QLatin1Char(' ')))}
                       .join(QLatin1Char(','))
                + QLatin1Char('\n');
        }
    }
    return out;
}

qint64 CentralReport::totalVotes(const QList<WardTally> &wards)
{
    qint64 sum = 0;
    for (const WardTally &w : wards)
        for (const auto &t : w.totals)
            sum += t.second;
    return sum;
}

bool CentralReport::verify(const QSqlDatabase &db, Verification *out, QString *error)
{
    constexpr int MaxListed = 20;   // problems listed per host; the count says the rest
    *out = Verification();
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral("SELECT host_id::text, host_name, seq, time_utc, collection_id, kind, booth, ward, "
                            "cand_no, old_votes, new_votes, device, reason, prev_hash, hash "
                            "FROM kt_central.audit ORDER BY host_id, seq"),
             error))
        return false;

    QString host;
    QString hostName;
    qint64 rows = 0;
    int hostProblems = 0;
    AuditRecord previous;
    auto finishHost = [&] {
        if (host.isEmpty())
            return;
        if (hostProblems == 0)
            out->report << QStringLiteral("host %1 (%2): %3 rows 1 to %3, chain intact")
                               .arg(hostName, host, QString::number(rows));
        else {
            out->report << QStringLiteral("host %1 (%2): %3 rows, %4 problem(s)")
                               .arg(hostName, host, QString::number(rows), QString::number(hostProblems));
            if (hostProblems > MaxListed)
                out->problems << QStringLiteral("host %1: %2 more problem(s)")
                                     .arg(hostName, QString::number(hostProblems - MaxListed));
        }
    };
    auto problem = [&](const QString &text) {
        if (++hostProblems <= MaxListed)
            out->problems << QStringLiteral("host %1 (%2): %3").arg(hostName, host, text);
    };
    while (q.next()) {
        const QString rowHost = q.value(0).toString();
        if (rowHost != host) {
            finishHost();
            host = rowHost;
            hostName = q.value(1).toString();
            rows = 0;
            hostProblems = 0;
            previous = AuditRecord();
            previous.hash = AuditRecord::genesisHash();
        }
        const AuditRecord r = AuditReader::recordAt(q, 2);
        ++rows;
        if (r.seq != previous.seq + 1)
            problem(QStringLiteral("rows %1 to %2 are missing").arg(previous.seq + 1).arg(r.seq - 1));
        if (r.prevHash != previous.hash)
            problem(QStringLiteral("row %1 does not link to row %2").arg(r.seq).arg(previous.seq));
        if (!r.hashValid())
            problem(QStringLiteral("row %1 does not match its hash (changed after it was recorded)").arg(r.seq));
        previous = r;
    }
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    finishHost();
    if (host.isEmpty())
        out->report << QStringLiteral("no host has sent rows yet");

    // The newest audited count of each host, booth and candidate against the current results.
    if (!run(q,
             QStringLiteral(
                 "WITH newest AS (SELECT DISTINCT ON (host_id, booth, cand_no) host_id, host_name, booth, cand_no, "
                 "    new_votes, seq FROM kt_central.audit "
                 "  WHERE kind = 'count' AND cand_no IS NOT NULL AND new_votes IS NOT NULL "
                 "  ORDER BY host_id, booth, cand_no, seq DESC) "
                 "SELECT coalesce(n.host_name, r.host_name), coalesce(n.booth, r.booth), "
                 "  coalesce(n.cand_no, r.cand_no), n.new_votes, n.seq, r.votes, r.seq "
                 "FROM newest n FULL JOIN kt_central.results r "
                 "  ON r.host_id = n.host_id AND r.booth = n.booth AND r.cand_no = n.cand_no "
                 "WHERE r.votes IS DISTINCT FROM n.new_votes OR r.seq IS DISTINCT FROM n.seq "
                 "ORDER BY 1, 2, 3"),
             error))
        return false;
    int mismatches = 0;
    while (q.next()) {
        if (++mismatches > MaxListed)
            continue;
        const QString where =
            QStringLiteral("host %1, booth %2, candidate %3")
                .arg(q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toLongLong()));
        if (q.value(4).isNull())
            out->problems << QStringLiteral("results: %1 has %2 votes that no audited count gives")
                                 .arg(where, QString::number(q.value(5).toLongLong()));
        else if (q.value(6).isNull())
            out->problems << QStringLiteral("results: %1 lacks the audited count %2 (row %3)")
                                 .arg(where, QString::number(q.value(3).toLongLong()),
                                      QString::number(q.value(4).toLongLong()));
        else
            out->problems << QStringLiteral(
                                 "results: %1 has %2 votes (row %3) where the newest audited count is %4 (row %5)")
                                 .arg(where, QString::number(q.value(5).toLongLong()),
                                      QString::number(q.value(6).toLongLong()),
                                      QString::number(q.value(3).toLongLong()),
                                      QString::number(q.value(4).toLongLong()));
    }
    if (mismatches > MaxListed)
        out->problems << QStringLiteral("results: %1 more difference(s)").arg(mismatches - MaxListed);
    if (mismatches == 0)
        out->report << QStringLiteral("results: every current count equals the newest audited count");
    return true;
}
