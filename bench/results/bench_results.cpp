// SPDX-License-Identifier: GPL-3.0-or-later
// The results collection as the program runs it: the real main window (a process of its own,
// shown maximised on the offscreen platform's 1280x1024 screen, the results grid on view) with the
// real serial port on a pseudo-terminal pair and its store worker on a thread of its own. This
// process plays the unit on the other end: whole collections of 64 counts, each text echoed and
// acknowledged, as fast as the host answers.
//
// Three windows run side by side on database files of their own, played in turns so that all see
// the same disk and the same machine load: one as the program runs (audit trail and checkpoints),
// one without the audit trail, one without the checkpoints (each the one difference). Prints the
// counts stored per second of each (from the median collection), what the trail and the
// checkpoints cost, the checkpoints' own durations, and the time from writing the "$OK" of a count
// to the window's commit of it (both sides read the monotonic clock; the window reports the moment
// its commit returned).
//
//   bench_results [collections per host] [database folder]
// Beside them, in the same turns on the same disk, a bare loop of the same durable commits and
// signing that the trail needs (see BareLoop): the rate and the commit time the windows are
// compared with; and the bare loop of before (the count's commit only, its row unsigned).
//
// KT_BENCH_WRAP="perf record -g -o FILE" runs the window as the program runs (audit trail and
// checkpoints) under a profiler. KT_BENCH_WINDOW=PATH runs the windows of another build's
// bench_results (an earlier version of the program) against the same references, for a
// before and after in one run.
#include "app/mainwindow.h"
#include "app/terminalsession.h"
#include "database/auditrecord.h"
#include "database/audittrail.h"
#include "database/resultsworker.h"
#include "exchange/resultscollection.h"
#include "offscreenwindow.h"
#include "resultsbench.h"
#include "serial/serialport.h"
#include "signing/signingkey.h"
#include "signing/trailsigner.h"
#include "support/electiondbfixture.h"
#include "support/scriptedwindow.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace resultsbench;

namespace {

// About what a collection's exchange makes the program wait between two commits.
constexpr int PauseUs = 500;

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The program's side: the real window on the device and database, Database > Results chosen.
// Reports as kt_results_host does; "quit" on standard input ends it.
int windowProcess(int argc, char **argv)
{
    QTemporaryDir screenDir;
    if (!useOffscreenScreen(screenDir.path()))
        return 1;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrun Terminal"));
    QStandardPaths::setTestModeEnabled(true);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("window"), QStringLiteral("Run the window")});
    parser.addOption({QStringLiteral("device"), QStringLiteral("Serial device"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("db"), QStringLiteral("Election database"), QStringLiteral("path")});
    parser.addOption({QStringLiteral("no-audit"), QStringLiteral("Write no audit trail")});
    parser.addOption({QStringLiteral("no-checkpoints"), QStringLiteral("Run no checkpoints")});
    parser.process(app);

    ScriptedWindow program(parser.value(QStringLiteral("device")), parser.value(QStringLiteral("db")));
    MainWindow &window = *program.window;
    TerminalSession &session = window.session();
    if (parser.isSet(QStringLiteral("no-audit")))
        session.resultsWorker().setAuditTrail(false);
    if (parser.isSet(QStringLiteral("no-checkpoints")))
        session.resultsWorker().setWalCheckpoints(false);
    QObject::connect(&session.resultsWorker(), &ResultsWorker::walCheckpointed, [](qint64 us, bool complete) {
        say(QStringLiteral("checkpoint %1 %2")
                .arg(QString::number(us), complete ? QStringLiteral("complete") : QStringLiteral("partial"))
                .toLatin1());
    });
    window.showMaximized();
    QObject::connect(&session.resultsWorker(), &ResultsWorker::answered, [](const ResultsWorker::Reply &reply) {
        if (reply.kind == ResultsWorker::Request::Kind::StoreCount && reply.row)
            say(QStringLiteral("stored %1 %2 %3 %4 %5")
                    .arg(reply.row->rowid)
                    .arg(reply.row->boothNo.toString(), reply.row->candNo.toString(), reply.row->votes.toString())
                    .arg(reply.committedNs)
                    .toLatin1());
    });
    QObject::connect(&session.results(), &ResultsCollection::started, [] { say("started"); });
    QObject::connect(&session.results(), &ResultsCollection::finished, [] { say("finished"); });
    window.findChild<QAction *>(QStringLiteral("mnuResults"))->trigger();

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        char buf[64];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0 || QByteArray(buf, int(n)).contains("quit"))
            QCoreApplication::exit(0);
    });
    QTimer::singleShot(300, &app, [&] {
        const bool open = session.port().portOpen();
        say(open ? "ready" : "failed: the port did not open");
        if (!open)
            QCoreApplication::exit(1);
    });
    return app.exec();
}

// The references: bare loops of durable commits on the same disk, with no window, line or worker,
// one statement after another on one connection (WAL, synchronous=FULL).
//
// TrailWork does the commits the program's guarantees need, with their signing, and nothing
// else: per count its "echo" row (hashed and signed, in a transaction of its own that goes to the
// operating system before the echo may leave), then the count and its signed "count" row in one
// transaction that is on the disk when it returns; per collection its "start" row and its
// "complete" row with the signed checkpoint of the trail, and the write-ahead log copied into the
// file at its end. The window is compared with this one.
//
// With a pause before each count, the same loop waits as long as a line's exchange makes the
// program wait between two commits (the unit's answers): a commit that follows an idle moment, as
// every commit of a collection does. Printed beside the reference, not instead of it.
//
// CountOnly is the reference of before: per count one transaction that stores the count and an
// unsigned trail row of the same size, nothing else. Printed beside it to show what the trail's
// own work costs.
class BareLoop
{
public:
    enum class Work {
        CountOnly,
        TrailWork
    };

    bool open(const QString &path, Work work, int pauseUs = 0)
    {
        m_work = work;
        m_pauseUs = pauseUs;
        const QString name = QStringLiteral("bare-%1-%2").arg(int(work)).arg(pauseUs);
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        m_db.setDatabaseName(path);
        if (!m_db.open())
            return false;
        QSqlQuery q(m_db);
        QStringList schema{QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
                           QStringLiteral("CREATE TABLE Counts (BoothNo INTEGER, CandNo INTEGER, Votes INTEGER, "
                                          "PRIMARY KEY (BoothNo, CandNo))")};
        if (work == Work::TrailWork)
            schema << AuditRecord::createTableStatement() << AuditCheckpoint::createTableStatement();
        else
            schema << QStringLiteral("CREATE TABLE Trail (Seq INTEGER PRIMARY KEY, BoothNo INTEGER, CandNo INTEGER, "
                                     "Votes INTEGER, PrevHash BLOB, RowHash BLOB, Signature BLOB)");
        for (const QString &sql : schema)
            if (!q.exec(sql))
                return false;
        q.exec(QStringLiteral("BEGIN"));
        for (int booth = 1; booth <= 20; ++booth)
            for (int c = 1; c <= 64; ++c)
                q.exec(QStringLiteral("INSERT INTO Counts VALUES (%1, %2, NULL)").arg(booth).arg(c));
        if (!q.exec(QStringLiteral("COMMIT")))
            return false;
        if (work == Work::TrailWork)
            m_signer = std::make_unique<TrailSigner>(
                std::shared_ptr<const SigningKey>(SigningKey::generate(QStringLiteral("bench"))));
        return true;
    }

    // One collection of 64 counts: its seconds (<= 0 when a statement failed). Each count's
    // durable commit, from its BEGIN to its COMMIT's return, is kept in microseconds.
    double collect(int booth, int round)
    {
        return m_work == Work::TrailWork ? collectWithTrail(booth, round) : collectCountOnly(booth, round);
    }
    std::vector<double> commitUs;

private:
    double collectCountOnly(int booth, int round)
    {
        QSqlQuery store(m_db), trail(m_db), begin(m_db), commit(m_db);
        store.prepare(QStringLiteral("UPDATE Counts SET Votes = ? WHERE BoothNo = ? AND CandNo = ?"));
        trail.prepare(QStringLiteral("INSERT INTO Trail (BoothNo, CandNo, Votes, PrevHash, RowHash, Signature) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"));
        const QByteArray hash(32, 'h'), signature(64, 's');
        const qint64 start = monotonicNs();
        for (int c = 1; c <= 64; ++c) {
            const qint64 t0 = monotonicNs();
            begin.exec(QStringLiteral("BEGIN"));
            store.addBindValue(round * 100 + c);
            store.addBindValue(booth);
            store.addBindValue(c);
            trail.addBindValue(booth);
            trail.addBindValue(c);
            trail.addBindValue(round * 100 + c);
            trail.addBindValue(hash);
            trail.addBindValue(hash);
            trail.addBindValue(signature);
            if (!store.exec() || !trail.exec() || !commit.exec(QStringLiteral("COMMIT")))
                return -1;
            commitUs.push_back(double(monotonicNs() - t0) / 1000.0);
        }
        return double(monotonicNs() - start) / 1e9;
    }

    // The row sealed (seq, time, hashes, signature) behind the last one and inserted.
    bool append(QSqlQuery &insert, AuditRecord &row)
    {
        AuditTrail::seal(row, m_lastSeq, m_lastHash, m_signer.get());
        for (const QVariant &v : {QVariant(row.seq), QVariant(row.timeUtc), QVariant(row.collectionId),
                                  QVariant(row.kind), QVariant(row.booth), row.ward, row.candNo, row.oldVotes,
                                  row.newVotes, QVariant(row.device), QVariant(row.reason),
                                  QVariant(QString::fromLatin1(row.prevHash)), QVariant(QString::fromLatin1(row.hash)),
                                  QVariant(row.keyId), QVariant(QString::fromLatin1(row.signature))})
            insert.addBindValue(v);
        if (!insert.exec())
            return false;
        m_lastSeq = row.seq;
        m_lastHash = row.hash;
        return true;
    }

    double collectWithTrail(int booth, int round)
    {
        QSqlQuery store(m_db), insert(m_db), checkpoint(m_db), q(m_db);
        store.prepare(QStringLiteral("UPDATE Counts SET Votes = ? WHERE BoothNo = ? AND CandNo = ?"));
        insert.prepare(QStringLiteral("INSERT INTO ResultsAudit VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        checkpoint.prepare(QStringLiteral("INSERT INTO ResultsCheckpoint VALUES (?, ?, ?, ?)"));
        AuditRecord fields;
        fields.collectionId = QStringLiteral("bench-%1").arg(round);
        fields.booth = QString::number(booth);
        fields.ward = QVariant(QMetaType::fromType<QString>());
        fields.device = QStringLiteral("/dev/pts/0");
        fields.reason = QStringLiteral("");
        // A transaction that goes to the operating system only (the next full commit takes it to
        // the disk), as the program writes the rows that are not a count's.
        auto relaxed = [&](const std::function<bool()> &work) {
            return q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) && q.exec(QStringLiteral("BEGIN IMMEDIATE"))
                && work() && q.exec(QStringLiteral("COMMIT")) && q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        };
        const qint64 start = monotonicNs();
        AuditRecord startRow = fields;
        startRow.kind = QString::fromLatin1(AuditRecord::KindStart);
        if (!relaxed([&] { return append(insert, startRow); }))
            return -1;
        for (int c = 1; c <= 64; ++c) {
            if (m_pauseUs > 0) {
                const timespec pause{0, long(m_pauseUs) * 1000};
                nanosleep(&pause, nullptr);
            }
            const int votes = round * 100 + c;
            AuditRecord echo = fields;
            echo.kind = QString::fromLatin1(AuditRecord::KindEcho);
            echo.candNo = qlonglong(c);
            echo.oldVotes = QVariant(QMetaType::fromType<qlonglong>());
            echo.newVotes = qlonglong(votes);
            if (!relaxed([&] { return append(insert, echo); }))
                return -1;
            const qint64 t0 = monotonicNs();
            AuditRecord count = echo;
            count.kind = QString::fromLatin1(AuditRecord::KindCount);
            store.addBindValue(votes);
            store.addBindValue(booth);
            store.addBindValue(c);
            if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")) || !store.exec() || !append(insert, count)
                || !q.exec(QStringLiteral("COMMIT")))
                return -1;
            commitUs.push_back(double(monotonicNs() - t0) / 1000.0);
        }
        AuditRecord complete = fields;
        complete.kind = QString::fromLatin1(AuditRecord::KindComplete);
        const bool completed = relaxed([&] {
            if (!append(insert, complete))
                return false;
            checkpoint.addBindValue(complete.seq);
            checkpoint.addBindValue(QString::fromLatin1(complete.hash));
            checkpoint.addBindValue(complete.timeUtc);
            checkpoint.addBindValue(QString::fromUtf8(m_signer->checkpoint(complete.seq, complete.hash)));
            return checkpoint.exec();
        });
        if (!completed || !q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
            return -1;
        return double(monotonicNs() - start) / 1e9;
    }

    Work m_work = Work::CountOnly;
    int m_pauseUs = 0;
    QSqlDatabase m_db;
    std::unique_ptr<TrailSigner> m_signer;
    qint64 m_lastSeq = 0;
    QByteArray m_lastHash;
};

}   // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == "--window")
            return windowProcess(argc, argv);

    QCoreApplication app(argc, argv);
    const int collections = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    QTemporaryDir dir(argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).filePath("bench-results-XXXXXX")
                               : QDir::currentPath() + "/bench-results-XXXXXX");
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot create the database folder\n");
        return 1;
    }
    const QString dbWith = dir.filePath("audit.mdb"), dbWithout = dir.filePath("plain.mdb"),
                  dbNoCheckpoints = dir.filePath("nocheckpoints.mdb");
    for (const QString &db : {dbWith, dbWithout, dbNoCheckpoints}) {
        ElectionRows rows;
        for (int booth = 1; booth <= 20; ++booth)
            for (int c = 1; c <= 64; ++c)
                rows.results << QVariantList{booth, c, QVariant()};
        QString error;
        if (!writeElectionDb(db, rows, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    const QStringList window{qEnvironmentVariable("KT_BENCH_WINDOW", QCoreApplication::applicationFilePath()),
                             QStringLiteral("--window")};
    QStringList profiled = window;
    if (const QString wrap = qEnvironmentVariable("KT_BENCH_WRAP"); !wrap.isEmpty())
        profiled = QProcess::splitCommand(wrap) + window;
    Host withTrail, without, noCheckpoints;
    if (!withTrail.start(dbWith, {}, profiled) || !without.start(dbWithout, {"--no-audit"}, window)
        || !noCheckpoints.start(dbNoCheckpoints, {"--no-checkpoints"}, window)) {
        std::fprintf(stderr, "the windows did not start\n");
        return 1;
    }
    BareLoop bare, countOnly, paused;
    if (!bare.open(dir.filePath("bare.sqlite"), BareLoop::Work::TrailWork)
        || !countOnly.open(dir.filePath("bare-count.sqlite"), BareLoop::Work::CountOnly)
        || !paused.open(dir.filePath("bare-paused.sqlite"), BareLoop::Work::TrailWork, PauseUs)) {
        std::fprintf(stderr, "the bare loops' databases did not open\n");
        return 1;
    }
    // In turns, one collection each.
    std::vector<double> a, b, c, loop, countLoop;
    for (int n = 0; n < collections; ++n) {
        for (BareLoop *l : {&bare, &countOnly, &paused}) {
            const double looped = l->collect(n % 20 + 1, n);
            if (looped <= 0) {
                std::fprintf(stderr, "a bare loop's commit failed\n");
                return 1;
            }
            if (l != &paused)
                (l == &bare ? loop : countLoop).push_back(looped);
        }
        for (Host *h : {&withTrail, &without, &noCheckpoints}) {
            const double s = h->collect(QByteArray::number(n % 20 + 1), n);
            if (s <= 0) {
                std::fprintf(stderr, "a collection went wrong\n");
                return 1;
            }
            (h == &withTrail ? a : h == &without ? b : c).push_back(s);
        }
    }
    const std::vector<double> latencyUs = withTrail.finish();
    const std::vector<double> plainUs = without.finish();
    const std::vector<double> noCheckpointUs = noCheckpoints.finish();
    const double rateA = 64 / percentile(a, 0.5), rateB = 64 / percentile(b, 0.5), rateC = 64 / percentile(c, 0.5);
    std::printf("results collection in the real window over a pty, durable commits (WAL, synchronous=FULL), db in %s\n",
                qPrintable(dir.path()));
    std::printf("  %d collections of 64 counts on each of three windows, in turns; rates from the median collection\n",
                collections);
    std::printf("  counts stored per second, as the program runs (audit trail): %.0f\n", rateA);
    std::printf("  counts stored per second without the audit trail:          %.0f\n", rateB);
    std::printf("  counts stored per second without the checkpoints:          %.0f\n", rateC);
    const double rateLoop = 64 / percentile(loop, 0.5), rateCountLoop = 64 / percentile(countLoop, 0.5);
    std::printf("  a bare loop of the same durable commits and signing (per count its echo row, then the count and\n"
                "  its row durably; per collection start, complete with the signed checkpoint, the log copied): %.0f\n",
                rateLoop);
    std::printf("  the window as the program runs / the bare loop: %.3f  (goal >= 0.4)\n", rateA / rateLoop);
    std::printf("  the bare loop of before (the count's commit only, its row unsigned): %.0f; the window / it: %.3f\n",
                rateCountLoop, rateA / rateCountLoop);
    std::printf("  the audit trail costs %.1f %% of the rate, the checkpoints %.1f %%\n",
                100.0 * (rateB - rateA) / rateB, 100.0 * (rateC - rateA) / rateC);
    std::printf("  \"$OK\" to commit, as the program runs (%zu counts): median %.0f us, p99 %.0f us, max %.0f us\n",
                latencyUs.size(), percentile(latencyUs, 0.5), percentile(latencyUs, 0.99), percentile(latencyUs, 1.0));
    std::printf("  the bare loop's commit: median %.0f us, p99 %.0f us; \"$OK\" to commit / the loop's commit at the "
                "median: %.2f  (goal <= 2)\n",
                percentile(bare.commitUs, 0.5), percentile(bare.commitUs, 0.99),
                percentile(latencyUs, 0.5) / percentile(bare.commitUs, 0.5));
    std::printf("  the bare loop of before's commit: median %.0f us, p99 %.0f us; \"$OK\" to commit / it: %.2f\n",
                percentile(countOnly.commitUs, 0.5), percentile(countOnly.commitUs, 0.99),
                percentile(latencyUs, 0.5) / percentile(countOnly.commitUs, 0.5));
    std::printf("  the bare loop with a %d us pause before each count (a commit after an idle moment, as in a\n"
                "  collection): commit median %.0f us, p99 %.0f us; \"$OK\" to commit / it: %.2f\n",
                PauseUs, percentile(paused.commitUs, 0.5), percentile(paused.commitUs, 0.99),
                percentile(latencyUs, 0.5) / percentile(paused.commitUs, 0.5));
    std::printf("  \"$OK\" to commit, without the trail:                  median %.0f us, p99 %.0f us\n",
                percentile(plainUs, 0.5), percentile(plainUs, 0.99));
    std::printf("  \"$OK\" to commit, without the checkpoints:            median %.0f us, p99 %.0f us\n",
                percentile(noCheckpointUs, 0.5), percentile(noCheckpointUs, 0.99));
    std::printf("  where it goes, medians with / without the trail:\n");
    std::printf("    candidate text to its echo:            %.0f / %.0f us\n", percentile(withTrail.candUs, 0.5),
                percentile(without.candUs, 0.5));
    std::printf("    \"$OK\" and count text to its echo:      %.0f / %.0f us\n", percentile(withTrail.countUs, 0.5),
                percentile(without.countUs, 0.5));
    if (!withTrail.checkpointUs.empty())
        std::printf(
            "  checkpoints, as the program runs (%zu, after each collection and on a quiet line): median %.0f us, "
            "max %.0f us\n",
            withTrail.checkpointUs.size(), percentile(withTrail.checkpointUs, 0.5),
            percentile(withTrail.checkpointUs, 1.0));
    return 0;
}
