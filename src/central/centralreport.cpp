// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/centralreport.h"

#include "central/centralschema.h"
#include "common/csvtext.h"
#include "database/auditreader.h"
#include "signing/checkpoint.h"
#include "signing/trailsigner.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {

// Wards and booths in their natural order: numbers by value, before texts.
bool naturalLess(const QString &a, const QString &b)
{
    // toLongLong sets its flag to false for text that is not a whole number, the empty string
    // included, so "12A" is compared as text.
    bool aNum = false;
    bool bNum = false;
    const qlonglong x = a.toLongLong(&aNum);
    const qlonglong y = b.toLongLong(&bNum);
    // Equal values fall through to the text comparison: "07" and "7" are different names, so they
    // still need a fixed order between them ("07" first).
    if (aNum && bNum && x != y)
        return x < y;
    // Just one of the two is a number and it goes first: "10" comes before "2A", though by text
    // alone "2A" would not be placed by its number at all.
    if (aNum != bNum)
        return aNum;
    return a < b;
}

// Runs one statement for the report methods below and turns a failure into text for the user. On
// failure it writes *error, so error must not be null; on success *error is left as it was.
bool run(QSqlQuery &q, const QString &statement, QString *error)
{
    // Has to be set before exec. The rows can then be read once, from first to last, with next(),
    // which is how the callers here read them.
    q.setForwardOnly(true);
    if (q.exec(statement))
        return true;
    // PostgreSQL's codes for an undefined table and an invalid schema name. Both mean here that
    // the tables were not set up, so the user gets the hint on how to do that instead of the bare
    // server message.
    const QString code = q.lastError().nativeErrorCode();
    if (code == QLatin1String("42P01") || code == QLatin1String("3F000"))
        *error = QStringLiteral("the central schema is missing: %1").arg(CentralSchema::initHint());
    else
        *error = q.lastError().text();
    return false;
}

// A row without a ward reaches this as an empty string, because the queries turn a null ward into
// ''.
QString wardLabel(const QString &ward)
{
    return ward.isEmpty() ? QStringLiteral("(ward unknown)") : QStringLiteral("Ward %1").arg(ward);
}

}   // namespace

// Creates the central tables in one transaction: either every statement of createStatements()
// takes effect or none does, as PostgreSQL can roll back CREATE statements too. On failure the
// reason is in *error.
bool CentralReport::initSchema(const QSqlDatabase &constDb, QString *error)
{
    // transaction(), commit() and rollback() are not const, hence the copy. A copied QSqlDatabase
    // refers to the same connection, so the query below runs inside this transaction.
    QSqlDatabase db = constDb;
    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    // The transaction must already be open here: SET LOCAL works only within one and lapses when
    // it ends, so the connection's own message level comes back by itself.
    QSqlQuery q(db);
    // "already exists, skipping" is what a second run is expected to say: not worth a notice.
    q.exec(QStringLiteral("SET LOCAL client_min_messages = warning"));
    for (const QString &s : CentralSchema::createStatements()) {
        // After an error PostgreSQL refuses further statements in the transaction, so the first
        // failure ends the run. The error text is taken before the rollback.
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

namespace {

// The counts in play: for a booth the returning officer resolved, those of the host named and any
// another host sent after the decision; for any other booth, every host's. Then the booths and
// candidates two hosts in play report, and the booths that have such a conflict.
const QString InPlay = QStringLiteral(
    "WITH res AS (SELECT DISTINCT ON (booth) booth, host_id, resolved_at, resolved_by "
    "    FROM kt_central.resolutions ORDER BY booth, id DESC), "
    "inplay AS (SELECT r.* FROM kt_central.results r LEFT JOIN res ON res.booth = r.booth "
    "    WHERE res.booth IS NULL OR r.host_id = res.host_id "
    "       OR coalesce(r.received_at, '-infinity') > res.resolved_at), "
    "pairs AS (SELECT booth, cand_no FROM inplay GROUP BY booth, cand_no HAVING count(DISTINCT host_id) > 1), "
    "conflicted AS (SELECT DISTINCT booth FROM pairs) ");

// Fills *out with booth -> one text per candidate that more than one host in play reports, such as
// "candidate 3: hostA=120, hostB=118". Equal votes are a conflict too, since the pairs are found
// by counting hosts and not by comparing votes. It adds to *out without clearing it, so callers
// pass an empty map.
bool openConflicts(const QSqlDatabase &db, QMap<QString, QStringList> *out, QString *error)
{
    QSqlQuery q(db);
    if (!run(q,
             InPlay
                 + QStringLiteral("SELECT i.booth, i.cand_no, string_agg(i.host_name || '=' || i.votes, ', ' "
                                  "ORDER BY i.host_name, i.host_id) "
                                  "FROM inplay i JOIN pairs p USING (booth, cand_no) GROUP BY 1, 2 ORDER BY 1, 2"),
             error))
        return false;
    while (q.next())
        (*out)[q.value(0).toString()]
            << QStringLiteral("candidate %1: %2").arg(QString::number(q.value(1).toLongLong()), q.value(2).toString());
    return true;
}

}   // namespace

// Builds the tally in four queries that share the in-play rule: vote sums, open conflicts,
// resolution texts, then the booths, to which the two maps made before are attached. Example of
// the rule: a booth is resolved for host A at 12:00. Host B's count received at 11:50 stays out,
// but one received at 12:05 is in play again and reopens the conflict if A reports that candidate
// as well.
bool CentralReport::tally(const QSqlDatabase &db, QList<WardTally> *out, QString *error)
{
    // Keyed by ward text, so that the sums and the booths, which come from different queries, meet
    // in the same entry whichever of them creates it.
    QMap<QString, WardTally> wards;
    QSqlQuery q(db);
    // The counts in play of every booth without an open conflict.
    if (!run(q,
             InPlay
                 + QStringLiteral("SELECT coalesce(ward, ''), cand_no, sum(votes) FROM inplay "
                                  "WHERE booth NOT IN (SELECT booth FROM conflicted) GROUP BY 1, 2"),
             error))
        return false;
    // One candidate in conflict keeps the whole booth out of these sums, its undisputed candidates
    // too. A ward whose booths are all in conflict therefore gets no entry here; the booth loop
    // below adds it, with no totals.
    while (q.next()) {
        WardTally &w = wards[q.value(0).toString()];
        w.ward = q.value(0).toString();
        w.totals.append({q.value(1).toLongLong(), q.value(2).toLongLong()});
    }

    QMap<QString, QStringList> conflicts;
    if (!openConflicts(db, &conflicts, error))
        return false;

    // Booth -> a sentence on its newest resolution, the one with the highest id. If the host named
    // has no results for the booth, its id stands in for its name.
    QMap<QString, QString> resolutions;
    if (!run(q,
             QStringLiteral(
                 "WITH res AS (SELECT DISTINCT ON (booth) booth, host_id, resolved_at, resolved_by "
                 "    FROM kt_central.resolutions ORDER BY booth, id DESC) "
                 "SELECT res.booth, "
                 "  coalesce((SELECT min(r.host_name) FROM kt_central.results r "
                 "            WHERE r.booth = res.booth AND r.host_id = res.host_id), res.host_id::text), "
                 "  res.resolved_by, to_char(res.resolved_at AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI \"UTC\"'), "
                 "  (SELECT string_agg(DISTINCT r.host_name, ', ') FROM kt_central.results r WHERE r.booth = res.booth "
                 "     AND r.host_id <> res.host_id AND coalesce(r.received_at, '-infinity') <= res.resolved_at) "
                 "FROM res"),
             error))
        return false;
    while (q.next()) {
        QString text = QStringLiteral("resolved for %1 by %2 at %3")
                           .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        // Null when no other host had sent counts for the booth by the time of the decision. A
        // count without a time of receipt is taken as sent before it, here as in the in-play rule.
        if (!q.value(4).isNull())
            text += QStringLiteral(", the counts of %1 set aside").arg(q.value(4).toString());
        resolutions.insert(q.value(0).toString(), text);
    }

    // InPlay ends without a comma, so a query can follow it directly or, as here, add one more
    // table with ", name AS". The booth's ward is that of the newest row of the first host by
    // name, so a booth is listed once even if its rows name different wards.
    if (!run(q,
             InPlay
                 + QStringLiteral(
                     ", complete AS (SELECT DISTINCT booth, host_id FROM kt_central.audit "
                     "    WHERE kind = 'complete' AND state = 'counted') "
                     "SELECT i.booth, coalesce((array_agg(i.ward ORDER BY i.host_name, i.seq DESC))[1], ''), "
                     "  count(DISTINCT i.cand_no), string_agg(DISTINCT i.host_name, ' '), "
                     "  bool_or(EXISTS (SELECT 1 FROM complete c WHERE c.booth = i.booth AND c.host_id = i.host_id)) "
                     "FROM inplay i GROUP BY i.booth"),
             error))
        return false;
    while (q.next()) {
        BoothReport b;
        b.booth = q.value(0).toString();
        b.candidates = q.value(2).toInt();
        b.hosts = q.value(3).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // True as soon as one host in play has a counted 'complete' row for this booth; the others
        // need not have one.
        b.complete = q.value(4).toBool();
        // value() gives an empty list or string for a booth without an entry. That emptiness is
        // what tallyText() and tallyCsv() test.
        b.conflicts = conflicts.value(b.booth);
        b.resolution = resolutions.value(b.booth);
        // operator[] creates the ward if the sums did not, which keeps booths in conflict visible
        // in the report.
        WardTally &w = wards[q.value(1).toString()];
        w.ward = q.value(1).toString();
        w.booths << b;
    }

    // Reached only after all queries have succeeded, so on failure the caller's list still holds
    // what it held before.
    out->clear();
    for (WardTally &w : wards) {
        // Pairs sort by their first part, which puts the totals in order of candidate number.
        std::sort(w.totals.begin(), w.totals.end());
        std::sort(w.booths.begin(), w.booths.end(),
                  [](const BoothReport &a, const BoothReport &b) { return naturalLess(a.booth, b.booth); });
        out->append(w);
    }
    std::sort(out->begin(), out->end(), [](const WardTally &a, const WardTally &b) {
        // Needed because the empty text would otherwise sort before wards with a name, such as
        // "East".
        if (a.ward.isEmpty() != b.ward.isEmpty())
            return b.ward.isEmpty();   // the unknown ward last
        return naturalLess(a.ward, b.ward);
    });
    return true;
}

// Lays out what tally() returned and queries nothing itself. The order of wards, candidates and
// booths is the order of the lists given.
QString CentralReport::tallyText(const QList<WardTally> &wards)
{
    QString out;
    if (wards.isEmpty())
        return QStringLiteral("No results have reached the server yet.\n");
    for (const WardTally &w : wards) {
        out += wardLabel(w.ward) + QLatin1Char('\n');
        // A negative width aligns left and a positive one right, so the names and the votes form
        // two columns. The lines below use the same widths and must be changed together with this
        // one.
        out += QStringLiteral("  %1 %2\n").arg(QStringLiteral("Candidate"), -10).arg(QStringLiteral("Votes"), 10);
        qint64 sum = 0;
        for (const auto &t : w.totals) {
            out += QStringLiteral("  %1 %2\n").arg(t.first, -10).arg(t.second, 10);
            sum += t.second;
        }
        out += QStringLiteral("  %1 %2\n").arg(QStringLiteral("All"), -10).arg(sum, 10);
        // Counts booths in conflict as well, although their votes are missing from the sum above;
        // the booth's own line says so.
        out += QStringLiteral("  Booths reported: %1\n").arg(w.booths.size());
        for (const BoothReport &b : w.booths) {
            // One arg() call with all the strings replaces the places in a single pass. With
            // chained calls, a "%2" inside a booth's name would be taken for a place to fill.
            out += QStringLiteral("    Booth %1: %2, %3 candidate(s), from %4")
                       .arg(b.booth, b.complete ? QStringLiteral("complete") : QStringLiteral("partial"),
                            QString::number(b.candidates), b.hosts.join(QLatin1String(", ")));
            // The conflict goes first because a resolved booth can have both: counts that arrived
            // after the decision reopen it, and the old resolution would then mislead.
            if (!b.conflicts.isEmpty())
                out += QStringLiteral("; CONFLICT, reported by more than one host, not counted until resolved "
                                      "(kt-central resolve %1 --host NAME): ")
                           .arg(b.booth)
                    + b.conflicts.join(QLatin1String("; "));
            else if (!b.resolution.isEmpty())
                out += QStringLiteral("; ") + b.resolution;
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// Writes one line per ward and candidate. The lists of booths and of conflicting booths belong to
// the ward, so they repeat on each of its lines and must not be added up over them.
QString CentralReport::tallyCsv(const QList<WardTally> &wards)
{
    QString out = QStringLiteral("ward,candidate,votes,booths,conflicts\n");
    for (const WardTally &w : wards) {
        QStringList booths;
        QStringList conflicting;
        for (const BoothReport &b : w.booths) {
            // A booth in conflict is in both lists; its votes are not in the votes column.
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

// Adds up the totals as tally() left them, so booths with an open conflict are not included.
qint64 CentralReport::totalVotes(const QList<WardTally> &wards)
{
    qint64 sum = 0;
    for (const WardTally &w : wards)
        for (const auto &t : w.totals)
            sum += t.second;
    return sum;
}

// Checks the trails, signatures, checkpoints and results on the server. False means that a query
// failed, with the reason in *error and *out perhaps partly filled. Findings do not make it false:
// true with entries in out->problems is the normal answer for a bad trail, so callers have to look
// at both.
bool CentralReport::verify(const QSqlDatabase &db, Verification *out, QString *error)
{
    constexpr int MaxListed = 20;   // problems listed per host; the count says the rest
    *out = Verification();
    QSqlQuery q(db);

    // The hosts and the keys enrolled for them.
    struct Host
    {
        // The database role this host has to send its rows with; it is compared with each row's
        // inserted_by below.
        QString role;
        QString name;
        // Rows up to this number may come without a signature: with 40, an unsigned row 40 is a
        // note and an unsigned row 41 a problem.
        qint64 unsignedRows = 0;
        QHash<QString, QPair<VerifierKey, qint64>> keys;   // key id -> (key, key_no)
    };
    QHash<QString, Host> hosts;
    if (!run(q, QStringLiteral("SELECT host_id::text, role, host_name, unsigned_rows FROM kt_central.hosts"), error))
        return false;
    while (q.next())
        hosts.insert(q.value(0).toString(),
                     Host{q.value(1).toString(), q.value(2).toString(), q.value(3).toLongLong(), {}});
    if (!run(q, QStringLiteral("SELECT host_id::text, key_id, public_key, key_no FROM kt_central.host_keys"), error))
        return false;
    while (q.next()) {
        // A key that cannot be parsed is reported here and left out of the host's keys, so the
        // rows signed with it are reported again below as signed by a key that is not enrolled.
        const auto key = VerifierKey::parse(q.value(2).toString());
        if (key && hosts.contains(q.value(0).toString()))
            hosts[q.value(0).toString()].keys.insert(q.value(1).toString(), {*key, q.value(3).toLongLong()});
        else
            out->problems << QStringLiteral("host id %1: the enrolled key %2 cannot be read")
                                 .arg(q.value(0).toString(), q.value(1).toString());
    }

    // The loop below reads these columns by number: the record starts at column 2, and 17 to 21
    // are sender, state, time of receipt, the "dated too late" flag and the "before enrolment"
    // flag. The CASE casts only times of the expected shape and flags the rest as late. The ORDER
    // BY is essential, since the loop compares each row with the one before it and closes a host
    // when the id changes.
    if (!run(q,
             QStringLiteral(
                 "SELECT host_id::text, host_name, seq, time_utc, collection_id, kind, booth, ward, "
                 "cand_no, old_votes, new_votes, device, reason, prev_hash, hash, key_id, signature, "
                 "inserted_by, state, to_char(received_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), "
                 "CASE WHEN time_utc ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?Z$' "
                 "  THEN time_utc::timestamptz > received_at + interval '5 minutes' ELSE true END, "
                 "coalesce(received_at < (SELECT h.enrolled_at FROM kt_central.hosts h "
                 "  WHERE h.host_id = kt_central.audit.host_id), true) "
                 "FROM kt_central.audit ORDER BY host_id, seq"),
             error))
        return false;

    QString host;
    QString hostName;
    // Points into hosts, or is null for a host that is not enrolled. hosts must not gain entries
    // while it is in use, as a growing QHash moves its values; the lookups below therefore test
    // contains() before using operator[].
    const Host *enrolled = nullptr;
    qint64 rows = 0;
    qint64 hostUnsigned = 0;
    qint64 newestKeyNo = 0;
    QString newestKeyId;
    qint64 newestKeyFrom = 0;
    QSet<QString> roles;
    int hostProblems = 0;
    AuditRecord previous;
    // Sums up the host whose rows have just ended. It reads the running variables above, so it has
    // to run before they are reset for the next host, and once more after the last row. For the
    // first row host is still empty and nothing is written.
    auto finishHost = [&] {
        if (host.isEmpty())
            return;
        if (roles.size() > 1) {
            // A QSet has no fixed order; sorting gives the same message on each run.
            QStringList names(roles.cbegin(), roles.cend());
            names.sort();
            out->problems << QStringLiteral("host %1 (%2): its rows were sent by several roles: %3 (a host id used by "
                                            "two roles)")
                                 .arg(hostName, host, names.join(QLatin1String(", ")));
            ++hostProblems;
        }
        // Unsigned rows that were accepted go to the notes, not the problems, and do not spoil the
        // "chain intact" line.
        if (hostUnsigned > 0) {
            out->unsignedRows += hostUnsigned;
            out->notes << QStringLiteral("host %1 (%2): %3 unsigned row(s): they predate signing (sent before this "
                                         "host signed its trail or had a role of its own), not forged")
                              .arg(hostName, host, QString::number(hostUnsigned));
        }
        // Missing rows count as problems, so in this branch the number of rows can stand for the
        // whole range.
        if (hostProblems == 0)
            out->report << QStringLiteral("host %1 (%2): %3 rows 1 to %3, chain intact%4")
                               .arg(hostName, host, QString::number(rows),
                                    enrolled ? QStringLiteral(", signed and sent by its role %1").arg(enrolled->role)
                                             : QStringLiteral(", not enrolled (rows of before hosts had roles)"));
        else {
            out->report << QStringLiteral("host %1 (%2): %3 rows, %4 problem(s)")
                               .arg(hostName, host, QString::number(rows), QString::number(hostProblems));
            if (hostProblems > MaxListed)
                out->problems << QStringLiteral("host %1: %2 more problem(s)")
                                     .arg(hostName, QString::number(hostProblems - MaxListed));
        }
    };
    // Counts every call but lists only the first MaxListed: after 27 calls, 20 texts are listed
    // and finishHost() adds "7 more problem(s)". It names the current host, so host and hostName
    // must be set first.
    auto problem = [&](const QString &text) {
        if (++hostProblems <= MaxListed)
            out->problems << QStringLiteral("host %1 (%2): %3").arg(hostName, host, text);
    };
    while (q.next()) {
        const QString rowHost = q.value(0).toString();
        if (rowHost != host) {
            finishHost();
            host = rowHost;
            enrolled = hosts.contains(host) ? &hosts[host] : nullptr;
            hostName = enrolled ? enrolled->name : q.value(1).toString();
            // newestKeyId and newestKeyFrom need no reset: they are set together with newestKeyNo
            // and are read only when a key number is below it, which cannot happen at 0 unless key
            // numbers are negative.
            rows = 0;
            hostUnsigned = 0;
            newestKeyNo = 0;
            roles.clear();
            hostProblems = 0;
            previous = AuditRecord();
            // The first row has no predecessor and must link to this fixed starting hash.
            previous.hash = AuditRecord::genesisHash();
        }
        const AuditRecord r = AuditReader::recordAt(q, 2, true);
        const QString insertedBy = q.value(17).toString();
        const QString where = QStringLiteral("row %1 (booth %2)").arg(QString::number(r.seq), r.booth);
        ++rows;
        // If row 10 follows row 7, this reports rows 8 to 9 as missing. The link check after it
        // usually fails as well, because row 10 carries the hash of row 9, so one gap can give two
        // problems.
        if (r.seq != previous.seq + 1)
            problem(QStringLiteral("rows %1 to %2 are missing").arg(previous.seq + 1).arg(r.seq - 1));
        if (r.prevHash != previous.hash)
            problem(QStringLiteral("row %1 does not link to row %2").arg(r.seq).arg(previous.seq));
        // Looks at this row alone, while the link check looks at its place in the chain. Both are
        // needed: a row that was changed and given a new hash passes here, but the next row no
        // longer links to it.
        if (!r.hashValid())
            problem(QStringLiteral("row %1 does not match its hash (changed after it was recorded)").arg(r.seq));
        // Done even for a bad row, with the hash as stored, so that one gap or change is reported
        // where it occurs and not again for all the rows after it.
        previous = r;

        // Who sent it: the host's own role, or (rows of before roles) nobody named.
        if (!insertedBy.isEmpty()) {
            // Collected for enrolled and unknown hosts alike; finishHost() reports a host whose
            // rows came from more than one role.
            roles.insert(insertedBy);
            if (!enrolled)
                problem(
                    QStringLiteral("%1 was sent by role %2, but no host is bound to this id").arg(where, insertedBy));
            else if (insertedBy != enrolled->role)
                problem(QStringLiteral("%1 was sent by role %2, not by the host's own role %3")
                            .arg(where, insertedBy, enrolled->role));
        }
        // Who signed it. Unsigned rows are those of before signing: received before the host was
        // enrolled (sent by no role of its own), or among the first rows its enrolment let come so.
        if (!r.isSigned()) {
            // Column 21 is also true when the host is not enrolled or the time of receipt is
            // missing. An unsigned row that names a sending role gets no benefit from it and has
            // to fall within the host's unsignedRows.
            const bool beforeEnrolment = insertedBy.isEmpty() && q.value(21).toBool();
            if (beforeEnrolment || (enrolled && r.seq <= enrolled->unsignedRows))
                ++hostUnsigned;
            else
                problem(QStringLiteral("%1 is not signed").arg(where));
        } else if (!enrolled || !enrolled->keys.contains(r.keyId)) {
            problem(QStringLiteral("%1 is signed by key %2, which is not enrolled for the host").arg(where, r.keyId));
        } else {
            // value() returns a copy, which the const reference keeps alive to the end of this
            // block.
            const auto &[key, keyNo] = enrolled->keys.value(r.keyId);
            // The signature covers the row's hash, not its fields. It vouches for the contents
            // only together with the hashValid() check above.
            if (!TrailSigner::rowSignatureValid(key, r.hash, r.signature))
                problem(QStringLiteral("%1: its signature does not verify with the host's key %2: a forged row")
                            .arg(where, r.keyId));
            else if (keyNo < newestKeyNo)
                problem(QStringLiteral("%1 is signed by key %2, which the newer key %3 replaced from row %4")
                            .arg(where, r.keyId, newestKeyId, QString::number(newestKeyFrom)));
            // Key numbers may rise along the trail but not fall. If rows 1 to 50 use key number 1
            // and row 51 uses number 2, a row 52 signed with number 1 is reported as using a key
            // replaced from row 51.
            if (keyNo > newestKeyNo) {
                newestKeyNo = keyNo;
                newestKeyId = r.keyId;
                newestKeyFrom = r.seq;
            }
        }
        // The query allows the host's clock to run five minutes ahead of the server's. The flag is
        // also set for a time that is not in the expected form.
        if (q.value(20).toBool())
            problem(QStringLiteral("%1 is dated %2, after the server received it (%3)")
                        .arg(where, r.timeUtc, q.value(19).toString()));
        if (q.value(18).toString() == QLatin1String("pending"))
            ++out->pendingRows;
    }
    // next() returns false both at the end and on an error. Without this test, a connection lost
    // halfway would make the rows read so far pass for the complete trail.
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    // No change of id follows the last host, so it is closed here.
    finishHost();
    if (host.isEmpty())
        out->report << QStringLiteral("no host has sent rows yet");
    if (out->pendingRows > 0)
        out->notes << QStringLiteral("%1 row(s) wait for the signature check (kt-central check, or tally, counts "
                                     "them; verify has checked their signatures above)")
                          .arg(out->pendingRows);

    // A role that sent rows under more than one host id.
    if (!run(q,
             QStringLiteral("SELECT inserted_by, string_agg(DISTINCT host_id::text, ', ') FROM kt_central.audit "
                            "WHERE inserted_by IS NOT NULL GROUP BY 1 HAVING count(DISTINCT host_id) > 1 ORDER BY 1"),
             error))
        return false;
    // The counterpart of the roles check in finishHost(): that one finds several roles under one
    // host id, this one finds one role under several ids.
    while (q.next())
        out->problems << QStringLiteral("role %1 sent rows under several host ids: %2")
                             .arg(q.value(0).toString(), q.value(1).toString());

    // Every checkpoint a host signed must be extended by its trail on the server.
    if (!run(q,
             QStringLiteral("SELECT c.host_id::text, c.size, c.head_hash, c.checkpoint, a.hash "
                            "FROM kt_central.checkpoints c "
                            "LEFT JOIN kt_central.audit a ON a.host_id = c.host_id AND a.seq = c.size "
                            "ORDER BY c.host_id, c.size"),
             error))
        return false;
    // A checkpoint of 300 rows needs a row 300 in the host's trail with the same hash. The LEFT
    // JOIN keeps checkpoints without such a row and gives them a null hash: a trail that ends at
    // row 280 is reported as lacking row 300. As each row links to the one before, a different
    // hash at row 300 points to a change there or earlier.
    int checkpoints = 0;
    int badCheckpoints = 0;
    while (q.next()) {
        ++checkpoints;
        const QString id = q.value(0).toString();
        const Host *h = hosts.contains(id) ? &hosts[id] : nullptr;
        const QString name =
            QStringLiteral("host %1 (%2): the checkpoint of %3 rows")
                .arg(h ? h->name : QStringLiteral("(not enrolled)"), id, QString::number(q.value(1).toLongLong()));
        QList<VerifierKey> keys;
        if (h)
            for (const auto &k : h->keys)
                keys << k.first;
        const auto parsed = Checkpoint::parse(q.value(3).toString().toUtf8());
        // A checkpoint can fail both on its signature and on its row. Comparing the list's length
        // before and after counts it once as bad.
        const qsizetype before = out->problems.size();
        if (!parsed || !parsed->signedBy(keys))
            out->problems << name + QStringLiteral(": its signature does not verify with a key of the host");
        if (q.value(4).isNull())
            out->problems << name
                    + QStringLiteral(" is not extended by the trail on the server: it lacks row %1 (rows "
                                     "cut from its end)")
                          .arg(q.value(1).toLongLong());
        else if (q.value(4).toString() != q.value(2).toString())
            out->problems << name
                    + QStringLiteral(" is not extended by the trail on the server: row %1 has another "
                                     "hash (the trail was rewritten)")
                          .arg(q.value(1).toLongLong());
        if (out->problems.size() > before)
            ++badCheckpoints;
    }
    out->report << (checkpoints == 0 ? QStringLiteral("checkpoints: none sent yet")
                                     : QStringLiteral("checkpoints: %1, %2 extended by the trails held")
                                           .arg(checkpoints)
                                           .arg(checkpoints - badCheckpoints));

    // What the district's check set aside.
    if (!run(q,
             QStringLiteral(
                 "SELECT f.host_id::text, coalesce(h.host_name, ''), f.what, f.seq, f.reason, "
                 "coalesce(f.inserted_by, ''), to_char(f.refused_at AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI') "
                 "FROM kt_central.refused f LEFT JOIN kt_central.hosts h USING (host_id) ORDER BY f.id"),
             error))
        return false;
    // These entries were refused already, so they are listed as notes for information and do not
    // count as problems.
    while (q.next())
        out->notes << QStringLiteral("set aside at %1 UTC: host %2 (%3), %4 %5 sent by role %6: %7")
                          .arg(q.value(6).toString(), q.value(1).toString(), q.value(0).toString(),
                               q.value(2).toString() == QLatin1String("row") ? QStringLiteral("row")
                                                                             : QStringLiteral("checkpoint of rows"),
                               QString::number(q.value(3).toLongLong()), q.value(5).toString(), q.value(4).toString());

    // A booth two hosts reported counts only once the returning officer says whose counts count.
    QMap<QString, QStringList> conflicts;
    // Uses the same in-play rule as tally(), so a booth reported here is one whose votes the tally
    // leaves out.
    if (!openConflicts(db, &conflicts, error))
        return false;
    for (auto it = conflicts.cbegin(); it != conflicts.cend(); ++it)
        out->problems << QStringLiteral("booth %1: reported by more than one host (%2); not counted until resolved: "
                                        "kt-central resolve %1 --host NAME")
                             .arg(it.key(), it.value().join(QLatin1String("; ")));
    if (conflicts.isEmpty())
        out->report << QStringLiteral("conflicts: none open");

    // The newest counted count of each host, booth and candidate against the current results.
    if (!run(q,
             QStringLiteral(
                 "WITH newest AS (SELECT DISTINCT ON (host_id, booth, cand_no) host_id, host_name, booth, cand_no, "
                 "    new_votes, seq FROM kt_central.audit "
                 "  WHERE kind = 'count' AND cand_no IS NOT NULL AND new_votes IS NOT NULL AND state = 'counted' "
                 "  ORDER BY host_id, booth, cand_no, seq DESC) "
                 "SELECT coalesce(n.host_name, r.host_name), coalesce(n.booth, r.booth), "
                 "  coalesce(n.cand_no, r.cand_no), n.new_votes, n.seq, r.votes, r.seq "
                 "FROM newest n FULL JOIN kt_central.results r "
                 "  ON r.host_id = n.host_id AND r.booth = n.booth AND r.cand_no = n.cand_no "
                 "WHERE r.votes IS DISTINCT FROM n.new_votes OR r.seq IS DISTINCT FROM n.seq "
                 "ORDER BY 1, 2, 3"),
             error))
        return false;
    // Unlike the problems of the trails, these are counted over all hosts together.
    int mismatches = 0;
    while (q.next()) {
        // Keeps reading past the limit, because the total is needed for the closing line: 23
        // differences give 20 texts and "3 more".
        if (++mismatches > MaxListed)
            continue;
        const QString where =
            QStringLiteral("host %1, booth %2, candidate %3")
                .arg(q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toLongLong()));
        // The FULL JOIN keeps rows found on one side only. A null n.seq (column 4) means a result
        // without an audited count, a null r.seq (column 6) an audited count without a result;
        // otherwise both exist and differ in votes or row number. Pending rows are not compared,
        // as the query takes counted ones.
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
