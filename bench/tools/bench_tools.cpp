// SPDX-License-Identifier: GPL-3.0-or-later
// The tools at district scale, each run as users run it: a process of its own started by
// posix_spawn and measured by wait4 (wall time, peak RSS), medians of three, interleaved.
//
//   kt-audit verify and show of a trail of 1,000,090 signed rows (7,693 booths of 64 candidates,
//   every booth collected: start, 64 echoes and counts, complete; each row signed as the program
//   signs it), in a file that has the lookup index and in one the program never opened for
//   writing (none); rows per second and peak memory.
//   kt-report --pdf of 1,000 booths of 64 candidates (10 wards), every booth collected.
//   Each run prints its median wall time, the processor time of all its threads (CPU s, and per
//   row), its peak memory, and the load averages before and after the runs.
//
//   bench_tools [--runs N] [--before DIR] [--skip TEXT] [--audit-booths N] [--report-booths N]
//
// --before DIR also runs the kt-audit and kt-report found in DIR (an earlier build), interleaved
// with these, so that both figures come from the same machine at the same time.
// KT_BENCH_KEEP=1 keeps the files (their folder is printed).
#include "database/auditrecord.h"
#include "database/bulkwriter.h"
#include "database/electionschema.h"
#include "database/resultsstore.h"
#include "signing/signingkey.h"
#include "signing/trailsigner.h"
#include "spawnmeasure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <numeric>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCandidates = 64;
constexpr int kBoothsPerWard = 100;

// The lists, the counts and the trail of a district whose every booth was collected, written with
// the program's bulk writer and the rows' own hash chain (signed with key when there is one).
bool writeDistrict(const QString &path, int booths, const SigningKey *key, QTextStream &out)
{
    ElectionSchema::createDatabase(path);
    {
        BulkWriter w(path);
        w.begin();
        w.startTable(QStringLiteral("VotersList"), BulkWriter::Mode::Append);
        for (int b = 1; b <= booths; ++b) {
            const int ward = 1 + (b - 1) / kBoothsPerWard;
            for (int v = 1; v <= 10; ++v)
                w.insertVariants({ward, b, QStringLiteral("Kolhapur"), v, QStringLiteral("Venkatesh"),
                                  QStringLiteral("Ramesh"), QStringLiteral("Deshmukh"), QStringLiteral("M"), 40,
                                  QStringLiteral("14/03/1981"), QStringLiteral("14, Shivaji Nagar"),
                                  QStringLiteral("Near Bus Stand, 411005")});
        }
        w.startTable(QStringLiteral("CandList"), BulkWriter::Mode::Append);
        const int wards = (booths + kBoothsPerWard - 1) / kBoothsPerWard;
        for (int ward = 1; ward <= wards; ++ward)
            for (int c = 1; c <= kCandidates; ++c)
                w.insertVariants({ward, c, QStringLiteral("Candidate"), QString(),
                                  QStringLiteral("W%1C%2").arg(ward).arg(c), QStringLiteral("F"), 45, QString(),
                                  QString(), QString(), QStringLiteral("LAMP")});
        w.startTable(QStringLiteral("ResultsList"), BulkWriter::Mode::Append);
        for (int b = 1; b <= booths; ++b)
            for (int c = 1; c <= kCandidates; ++c)
                w.insertVariants({b, c, (b * 7 + c * 13) % 300});
        w.commit();
    }
    // The chain first (each row's hash needs the one before), then the signatures on every core.
    std::vector<AuditRecord> rows;
    rows.reserve(size_t(booths) * (2 + 2 * kCandidates));
    AuditRecord r;
    r.prevHash = AuditRecord::genesisHash();
    r.device = QStringLiteral("/dev/ttyUSB0");
    r.reason = QString(QLatin1String(""));
    const QDateTime t0 = QDateTime::fromString(QStringLiteral("2026-03-01T08:00:00.000Z"), Qt::ISODateWithMs);
    auto append = [&](const char *kind, const QVariant &cand, const QVariant &votes) {
        ++r.seq;
        r.timeUtc = t0.addMSecs(r.seq * 10).toString(Qt::ISODateWithMs);
        r.kind = QString::fromLatin1(kind);
        r.candNo = cand;
        r.oldVotes = votes.isNull() ? QVariant() : QVariant(qlonglong(0));
        r.newVotes = votes;
        r.hash = r.computeHash();
        rows.push_back(r);
        r.prevHash = r.hash;
    };
    for (int b = 1; b <= booths; ++b) {
        r.collectionId = QStringLiteral("00000000-0000-4000-8000-%1").arg(b, 12, 10, QLatin1Char('0'));
        r.booth = QString::number(b);
        r.ward = QString::number(1 + (b - 1) / kBoothsPerWard);
        append(AuditRecord::KindStart, QVariant(), QVariant());
        for (int c = 1; c <= kCandidates; ++c) {
            const QVariant votes = qlonglong((b * 7 + c * 13) % 300);
            append(AuditRecord::KindEcho, c, votes);
            append(AuditRecord::KindCount, c, votes);
        }
        append(AuditRecord::KindComplete, QVariant(), QVariant());
    }
    if (key) {
        const QString keyId = key->verifier().keyIdHex();
        QtConcurrent::blockingMap(rows, [&](AuditRecord &row) {
            row.keyId = keyId;
            row.signature = key->sign(TrailSigner::rowMessage(row.hash)).toBase64();
        });
    }
    const QString name = QStringLiteral("bench-trail");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.exec(AuditRecord::createTableStatement());
        for (const QString &s : AuditRecord::upgradeStatements({}))
            q.exec(s);   // the signature columns, where the table statement lacks them
        ok = ok && db.transaction()
            && q.prepare(QStringLiteral("INSERT INTO ResultsAudit (Seq, TimeUtc, CollectionId, Kind, Booth, Ward, "
                                        "CandNo, OldVotes, NewVotes, Device, Reason, PrevHash, Hash, KeyId, "
                                        "Signature) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (size_t i = 0; i < rows.size() && ok; ++i) {
            const AuditRecord &a = rows[i];
            const QVariantList values{a.seq,
                                      a.timeUtc,
                                      a.collectionId,
                                      a.kind,
                                      a.booth,
                                      a.ward,
                                      a.candNo,
                                      a.oldVotes,
                                      a.newVotes,
                                      a.device,
                                      a.reason,
                                      QString::fromLatin1(a.prevHash),
                                      QString::fromLatin1(a.hash),
                                      a.keyId.isEmpty() ? QVariant() : QVariant(a.keyId),
                                      a.signature.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(a.signature))};
            for (int v = 0; v < values.size(); ++v)
                q.bindValue(v, values[v]);
            ok = q.exec();
        }
        ok = ok && db.commit();
        if (!ok)
            out << "trail: " << q.lastError().text() << Qt::endl;
        q.finish();
        ok = ok && q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The machine's load averages, as uptime prints them.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QList<QByteArray> parts = f.readLine().split(' ');
    return parts.size() >= 3 ? QString::fromLatin1(parts[0] + ", " + parts[1] + ", " + parts[2])
                             : QStringLiteral("unknown");
}

struct Case
{
    QString name;
    QStringList args;
    qint64 rows;   // rows read, for the rate (0: none)
    int expectedExit;
};

bool writeFiles(const QString &folder, int auditBooths, int reportBooths, QTextStream &out)
{
    const QDir dir(folder);
    const auto key = SigningKey::generate(QStringLiteral("bench-host"));
    const QString keyFile = dir.filePath(QStringLiteral("key.pub"));
    {
        QFile f(keyFile);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(key->verifier().text().toUtf8() + '\n');
    }
    const QString noIndex = dir.filePath(QStringLiteral("trail-no-index.mdb"));
    const QString indexed = dir.filePath(QStringLiteral("trail-indexed.mdb"));
    const QString report = dir.filePath(QStringLiteral("report.mdb"));
    QElapsedTimer made;
    made.start();
    if (!writeDistrict(noIndex, auditBooths, key.get(), out) || !writeDistrict(report, reportBooths, nullptr, out))
        return false;
    QFile::copy(noIndex, indexed);
    {
        ResultsStore store(indexed);   // opening for writing adds the lookup index
        store.open();
    }
    const qint64 auditRows = qint64(auditBooths) * (2 + 2 * kCandidates);
    out << "Trail: " << auditRows << " signed audit rows, " << QFileInfo(noIndex).size() / (1024 * 1024)
        << " MB; report: " << reportBooths << " booths x " << kCandidates << " candidates; written in "
        << made.elapsed() / 1000.0 << " s in " << folder << "; " << QThread::idealThreadCount() << " cores" << Qt::endl;

    return true;
}

}   // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = app.arguments();
    auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype i = args.indexOf(name);
        return i > 0 && i + 1 < args.size() ? args[i + 1] : fallback;
    };
    const int runs = option(QStringLiteral("--runs"), QStringLiteral("3")).toInt();
    const QString before = option(QStringLiteral("--before"), QString());
    const int auditBooths = option(QStringLiteral("--audit-booths"), QStringLiteral("7693")).toInt();
    const int reportBooths = option(QStringLiteral("--report-booths"), QStringLiteral("1000")).toInt();

    // The files are written by this process, then measured by a fresh image of it (exec): a
    // child's peak memory counts the memory of the process it was spawned from, and writing the
    // trail takes hundreds of megabytes.
    const QString measureIn = option(QStringLiteral("--measure"), QString());
    const qint64 auditRows = qint64(auditBooths) * (2 + 2 * kCandidates);
    if (measureIn.isEmpty()) {
        QTemporaryDir made;
        made.setAutoRemove(false);
        if (!writeFiles(made.path(), auditBooths, reportBooths, out))
            return 1;
        out.flush();
        QStringList again = args;
        again << QStringLiteral("--measure") << made.path();
        std::vector<QByteArray> storage;
        std::vector<char *> argvAgain = argvOf(again, storage);
        execv("/proc/self/exe", argvAgain.data());
        out << "cannot run the measurements: " << qt_error_string(errno) << Qt::endl;
        return 1;
    }
    struct Remove
    {
        QString path;
        ~Remove()
        {
            if (qEnvironmentVariableIntValue("KT_BENCH_KEEP") == 0)
                QDir(path).removeRecursively();
        }
    } remove{measureIn};
    const QDir dir(measureIn);
    const QString keyFile = dir.filePath(QStringLiteral("key.pub"));
    const QString noIndex = dir.filePath(QStringLiteral("trail-no-index.mdb"));
    const QString indexed = dir.filePath(QStringLiteral("trail-indexed.mdb"));
    const QString report = dir.filePath(QStringLiteral("report.mdb"));

    struct Program
    {
        QString label;
        QString audit;
        QString report;
    };
    std::vector<Program> programs{{QStringLiteral("this build"), QStringLiteral(KT_AUDIT), QStringLiteral(KT_REPORT)}};
    if (!before.isEmpty())
        programs.push_back({QStringLiteral("before"), QDir(before).filePath(QStringLiteral("kt-audit")),
                            QDir(before).filePath(QStringLiteral("kt-report"))});
    std::vector<Case> cases;
    for (const Program &p : programs) {
        cases.push_back({p.label + QStringLiteral(": kt-audit verify (index)"),
                         {p.audit, "--db", indexed, "verify", "--key", keyFile},
                         auditRows,
                         0});
        cases.push_back({p.label + QStringLiteral(": kt-audit verify (no index)"),
                         {p.audit, "--db", noIndex, "verify", "--key", keyFile},
                         auditRows,
                         0});
        cases.push_back(
            {p.label + QStringLiteral(": kt-audit show"), {p.audit, "--db", noIndex, "show"}, auditRows, 0});
        cases.push_back({p.label + QStringLiteral(": kt-audit show --csv"),
                         {p.audit, "--db", noIndex, "show", "--csv"},
                         auditRows,
                         0});
        cases.push_back({p.label + QStringLiteral(": kt-report --pdf"),
                         {p.report, "--database", report, "--pdf", dir.filePath(QStringLiteral("report.pdf"))},
                         0,
                         0});
    }
    // --skip TEXT: leave out the runs whose name holds TEXT (such as "before: kt-audit verify (no
    // index)", which took minutes).
    const QString skip = option(QStringLiteral("--skip"), QString());
    if (!skip.isEmpty())
        cases.erase(std::remove_if(cases.begin(), cases.end(), [&](const Case &c) { return c.name.contains(skip); }),
                    cases.end());
    const QString loadBefore = loadAverage();
    std::vector<std::vector<ProcessRun>> results(cases.size());
    for (int r = 0; r < runs; ++r) {
        for (size_t c = 0; c < cases.size(); ++c) {
            const ProcessRun run = spawnAndMeasure(cases[c].args);
            if (run.exitCode != cases[c].expectedExit) {
                out << cases[c].name << ": exit " << run.exitCode << Qt::endl;
                return 1;
            }
            results[c].push_back(run);
        }
    }
    out << "load (1, 5, 15 min) before the runs " << loadBefore << ", after " << loadAverage() << Qt::endl;
    // CPU: the processor time of all the program's threads, per row read (what a slower or busier
    // machine pays), beside the wall time that the cores free at the time allowed.
    out << QStringLiteral("%1 %2 %3 %4 %5 %6")
               .arg(QStringLiteral("run"), -40)
               .arg(QStringLiteral("median s"), 9)
               .arg(QStringLiteral("rows/s"), 10)
               .arg(QStringLiteral("CPU s"), 8)
               .arg(QStringLiteral("CPU us/row"), 11)
               .arg(QStringLiteral("peak MB"), 9)
        << Qt::endl;
    for (size_t c = 0; c < cases.size(); ++c) {
        std::vector<double> seconds;
        std::vector<double> cpu;
        std::vector<long> peaks;
        for (const ProcessRun &run : results[c]) {
            seconds.push_back(run.seconds);
            cpu.push_back(run.cpuSeconds);
            peaks.push_back(run.peakKb);
        }
        std::sort(seconds.begin(), seconds.end());
        std::sort(cpu.begin(), cpu.end());
        std::sort(peaks.begin(), peaks.end());
        const double s = seconds[seconds.size() / 2];
        const double cpuS = cpu[cpu.size() / 2];
        const bool perRow = cases[c].rows > 0;
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(cases[c].name, -40)
                   .arg(s, 9, 'f', 2)
                   .arg(perRow ? QString::number(qint64(double(cases[c].rows) / s)) : QStringLiteral("-"), 10)
                   .arg(cpuS, 8, 'f', 2)
                   .arg(perRow ? QString::number(cpuS * 1e6 / double(cases[c].rows), 'f', 1) : QStringLiteral("-"), 11)
                   .arg(peaks[peaks.size() / 2] / 1024.0, 9, 'f', 1)
            << Qt::endl;
    }
    return 0;
}
