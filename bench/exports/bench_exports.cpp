// SPDX-License-Identifier: GPL-3.0-or-later
// The exports of a large district: 100 wards of 100 booths (10,000 booths), 64 candidates in each
// ward, 100 voters per booth (1,000,000 VotersList rows), every booth collected (640,000 counts;
// a trail of 1,300,000 chained rows: start, 64 echoes and counts, complete). Each export runs as
// the program users run, in a process of its own started by posix_spawn and measured by wait4
// (wall time, peak RSS): kt-report --nist-json (both formats), --nist-xml, --booths,
// --batch-tallies, kt-audit export, and for reference kt-report --csv, the existing results CSV.
// Medians of three, interleaved.
//
//   bench_exports [booths-per-ward] [runs]
#include "database/auditrecord.h"
#include "database/bulkwriter.h"
#include "database/electionschema.h"
#include "spawnmeasure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

constexpr int kWards = 100;
constexpr int kCandidates = 64;
constexpr int kVotersPerBooth = 100;

// The district's lists and counts through the program's bulk writer; the trail with the rows'
// own hash chain, in one transaction of the benchmark's own.
bool writeDistrict(const QString &path, int boothsPerWard, QTextStream &out)
{
    ElectionSchema::createDatabase(path);
    const int booths = kWards * boothsPerWard;
    {
        // The inner block ends the writer's life before the second connection opens the same file
        // for the trail.
        BulkWriter w(path);
        w.begin();
        w.startTable(QStringLiteral("VotersList"), BulkWriter::Mode::Append);
        for (int b = 1; b <= booths; ++b) {
            // Booth numbers run on across wards and integer division finds the ward: with 100
            // booths per ward, booth 100 gives 1 + 99 / 100 = 1 and booth 101 gives 1 + 100 / 100
            // = 2. The trail uses the same formula.
            const int ward = 1 + (b - 1) / boothsPerWard;
            // Voter numbers start again at 1 in each booth, so a voter is told apart by booth and
            // number together.
            for (int v = 1; v <= kVotersPerBooth; ++v)
                w.insertVariants({ward, b, QStringLiteral("Kolhapur"), v, QStringLiteral("Venkatesh"),
                                  QStringLiteral("Ramesh"), QStringLiteral("Deshmukh"), QStringLiteral("M"), 40,
                                  QStringLiteral("14/03/1981"), QStringLiteral("14, Shivaji Nagar"),
                                  QStringLiteral("Near Bus Stand, 411005")});
        }
        w.startTable(QStringLiteral("CandList"), BulkWriter::Mode::Append);
        for (int ward = 1; ward <= kWards; ++ward) {
            for (int c = 1; c <= kCandidates; ++c)
                w.insertVariants({ward, c, QStringLiteral("Candidate"), QString(),
                                  QStringLiteral("W%1C%2").arg(ward).arg(c), QStringLiteral("F"), 45, QString(),
                                  QString(), QString(), QStringLiteral("LAMP")});
        }
        w.startTable(QStringLiteral("ResultsList"), BulkWriter::Mode::Append);
        // The count is a fixed function of booth and candidate: booth 1, candidate 1 gives (7 +
        // 13) % 3 = 2. The trail below computes it again with the same expression, so change both
        // together or the trail will disagree with ResultsList.
        for (int b = 1; b <= booths; ++b) {
            for (int c = 1; c <= kCandidates; ++c)
                w.insertVariants({b, c, (b * 7 + c * 13) % 3});   // at most 2 votes each: 128 per booth
        }
        w.commit();
    }
    const QString name = QStringLiteral("bench-trail");
    // Carries success through the whole trail: each step is joined with &&, so after the first
    // failure no further statement is executed.
    bool ok = true;
    {
        // The connection and the query live in this block so that both are gone before
        // removeDatabase, which Qt requires to find no open query or handle on the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        // The journal mode is set before the transaction starts because SQLite cannot switch to or
        // from WAL inside one.
        ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.exec(AuditRecord::createTableStatement())
            && db.transaction();
        // Prepared once and executed again for each row with new bindings, so the statement is not
        // parsed over a million times.
        ok = ok
            && q.prepare(QStringLiteral("INSERT INTO ResultsAudit (Seq, TimeUtc, CollectionId, Kind, Booth, Ward, "
                                        "CandNo, OldVotes, NewVotes, Device, Reason, PrevHash, Hash) VALUES (?, ?, ?, "
                                        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // One record is reused for the whole trail. The booth loop sets the fields that stay the
        // same within a booth, append sets those that change from row to row, and prevHash carries
        // the chain between them.
        AuditRecord r;
        // The first row has no predecessor, so the chain starts from the genesis value.
        r.prevHash = AuditRecord::genesisHash();
        const QDateTime t0 = QDateTime::fromString(QStringLiteral("2026-03-01T08:00:00.000Z"), Qt::ISODateWithMs);
        // Writes one row and moves the chain on. Null cand and votes mark the rows that belong to
        // the booth as a whole, its start and its completion.
        auto append = [&](const char *kind, const QVariant &cand, const QVariant &votes) {
            ++r.seq;
            // Rows are spaced 10 ms apart by sequence number: row 1 is stamped 08:00:00.010 and
            // row 100 08:00:01.000. Times therefore rise with Seq and do not depend on the clock.
            r.timeUtc = t0.addMSecs(r.seq * 10).toString(Qt::ISODateWithMs);
            r.kind = QString::fromLatin1(kind);
            r.candNo = cand;
            // A row with a count records a change from 0, as in a first collection; a row without
            // one keeps both vote columns null.
            r.oldVotes = votes.isNull() ? QVariant() : QVariant(0);
            r.newVotes = votes;
            // Computed last, once the fields of this row and the previous hash are in place; a
            // field changed after this point would no longer match the stored hash.
            r.hash = r.computeHash();
            // The order has to follow the column list of the INSERT, since the values are bound by
            // position.
            const QVariantList values{r.seq,
                                      r.timeUtc,
                                      r.collectionId,
                                      r.kind,
                                      r.booth,
                                      r.ward,
                                      r.candNo,
                                      r.oldVotes,
                                      r.newVotes,
                                      r.device,
                                      r.reason,
                                      QString::fromLatin1(r.prevHash),
                                      QString::fromLatin1(r.hash)};
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            ok = ok && q.exec();
            // Moves on after this row was bound, so the row stores its predecessor's hash and the
            // next row will store this one's.
            r.prevHash = r.hash;
        };
        r.device = QStringLiteral("/dev/ttyUSB0");
        r.reason = QString(QLatin1String(""));
        // Stops at the first booth that begins after a failure; the rest of a failing booth still
        // passes through append but executes nothing.
        for (int b = 1; b <= booths && ok; ++b) {
            // The booth number, padded to twelve digits, makes a distinct collection id for each
            // booth: booth 7 ends in 000000000007.
            r.collectionId = QStringLiteral("00000000-0000-4000-8000-%1").arg(b, 12, 10, QLatin1Char('0'));
            r.booth = QString::number(b);
            r.ward = QString::number(1 + (b - 1) / boothsPerWard);
            // Each booth writes one start row, an echo and a count for each of 64 candidates, and
            // one complete row: 1 + 2 * 64 + 1 = 130. At 10,000 booths that makes 1,300,000.
            append(AuditRecord::KindStart, QVariant(), QVariant());
            for (int c = 1; c <= kCandidates; ++c) {
                const int votes = (b * 7 + c * 13) % 3;
                append(AuditRecord::KindEcho, c, votes);
                append(AuditRecord::KindCount, c, votes);
            }
            append(AuditRecord::KindComplete, QVariant(), QVariant());
        }
        // Reached with ok false, the commit is skipped, so a partly written trail is not kept.
        ok = ok && db.commit();
        if (!ok)
            out << "trail: " << q.lastError().text() << Qt::endl;
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    // The first argument sets the booths per ward and the second the rounds; without them it is
    // 100 and 3. Fewer booths give a quicker trial run, as the voters, counts and audit rows all
    // scale with them.
    const int boothsPerWard = args.size() > 1 ? args[1].toInt() : 100;
    const int runs = args.size() > 2 ? args[2].toInt() : 3;
    QTemporaryDir dir;
    // KT_BENCH_KEEP=1 keeps the district's folder for a closer look (its path is printed).
    dir.setAutoRemove(qEnvironmentVariableIntValue("KT_BENCH_KEEP") == 0);
    const QString db = dir.filePath(QStringLiteral("district.mdb"));
    QElapsedTimer made;
    made.start();
    if (!writeDistrict(db, boothsPerWard, out))
        return 1;
    out << "District: " << kWards * boothsPerWard << " booths, " << kCandidates << " candidates per ward, "
        << kWards * boothsPerWard * kCandidates << " counts, " << kWards * boothsPerWard * (2 + 2 * kCandidates)
        << " audit rows, " << QFileInfo(db).size() / (1024 * 1024) << " MB (written in " << made.elapsed() / 1000.0
        << " s) in " << dir.path() << Qt::endl;

    // Both macros must be defined by the build as string literals, because QStringLiteral accepts
    // nothing else.
    const QString report = QStringLiteral(KT_REPORT), audit = QStringLiteral(KT_AUDIT);
    // In each entry the first string of args is the program to start and the rest are its
    // arguments; name is the label in the table.
    const struct
    {
        const char *name;
        QStringList args;
    } exports[] = {
        {"kt-report --nist-json", {report, "--database", db, "--nist-json", dir.filePath("r.json")}},
        {"kt-report --nist-json summary",
         {report, "--database", db, "--nist-format", "summary-contest", "--nist-json", dir.filePath("s.json")}},
        {"kt-report --nist-xml", {report, "--database", db, "--nist-xml", dir.filePath("r.xml")}},
        {"kt-report --booths", {report, "--database", db, "--booths"}},
        {"kt-report --batch-tallies", {report, "--database", db, "--batch-tallies", dir.filePath("b.csv")}},
        {"kt-audit export --nist-json", {audit, "--db", db, "export", "--nist-json", dir.filePath("log.json")}},
        {"kt-report --csv (reference)", {report, "--database", db, "--csv", dir.filePath("c.csv")}},
    };
    // One list of runs for each export, at the same index as in exports.
    std::vector<std::vector<ProcessRun>> results(std::size(exports));
    // The rounds are the outer loop, so each export runs once before one runs again. A slow spell
    // of the machine is then spread over the exports instead of falling on a single one.
    for (int r = 0; r < runs; ++r) {
        for (size_t e = 0; e < std::size(exports); ++e) {
            const ProcessRun run = spawnAndMeasure(exports[e].args);
            // A single failed run ends the benchmark with an error, so no median is printed from
            // an incomplete set.
            if (!run.ok()) {
                out << exports[e].name << ": failed" << Qt::endl;
                return 1;
            }
            results[e].push_back(run);
        }
    }
    // A negative width aligns to the left: the names fill 32 characters and the figures are set
    // right in their columns. The rows below use the same widths.
    out << QStringLiteral("%1 %2 %3 %4")
               .arg(QStringLiteral("export"), -32)
               .arg(QStringLiteral("median s"), 9)
               .arg(QStringLiteral("peak MB"), 9)
               .arg(QStringLiteral("output MB"), 10)
        << Qt::endl;
    // Must keep the order of exports, since both are read with the same index. The empty entry
    // belongs to --booths, which is given no output file and is shown with size 0.
    const QString outputs[] = {dir.filePath("r.json"), dir.filePath("s.json"),   dir.filePath("r.xml"), QString(),
                               dir.filePath("b.csv"),  dir.filePath("log.json"), dir.filePath("c.csv")};
    for (size_t e = 0; e < std::size(exports); ++e) {
        std::vector<ProcessRun> &v = results[e];
        // Sorted by wall time for the median below; the order in which the runs took place is no
        // longer needed here.
        std::sort(v.begin(), v.end(), [](const ProcessRun &a, const ProcessRun &b) { return a.seconds < b.seconds; });
        // The peaks are sorted apart from the times, so the two medians in a row of the table may
        // come from different runs.
        std::vector<long> peaks;
        for (const ProcessRun &run : v)
            peaks.push_back(run.peakKb);
        std::sort(peaks.begin(), peaks.end());
        // Each round names the same output file, so the size is that of the file as it stands
        // after the last round.
        const double size = outputs[e].isEmpty() ? 0 : QFileInfo(outputs[e]).size() / (1024.0 * 1024.0);
        // The median is the element at size / 2: index 1 of three runs, and the upper of the two
        // middle ones for an even number. Peaks are kept in KiB, hence the division by 1024.
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(QString::fromLatin1(exports[e].name), -32)
                   .arg(v[v.size() / 2].seconds, 9, 'f', 2)
                   .arg(peaks[peaks.size() / 2] / 1024.0, 9, 'f', 1)
                   .arg(size, 10, 'f', 1)
            << Qt::endl;
    }
    return 0;
}
