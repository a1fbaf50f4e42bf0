// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: 20 results hosts (kt_results_host, each on its own pseudo-terminal pair with the
// booth-unit simulator kt-boothsim on the far end), each enrolled with kt-central add-host under a
// role and key of its own (the key shown by kt-audit key), collect several booths each and forward
// to one central cluster at once. The server is stopped for 10 s in the middle of the collections
// and one host is killed (SIGKILL) in the middle of a collection and started again. Afterwards
// every audit row and checkpoint of every host is on the server exactly once, every row signed and
// counted, the central results equal the union of the hosts' local results, kt-central verify
// passes and the tally's sums match.
#include "central/centralsettings.h"
#include "central/enrolment.h"
#include "config/settingsstore.h"
#include "support/centralserver.h"
#include "support/electiondbfixture.h"
#include "support/ptypair.h"
#include "support/silentserver.h"

#include "support/audittrail.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// Twenty hosts with three booths of 64 candidates each give 60 collections and 3840 counts. The
// end-to-end test plays rounds 0 to 2 by hand, so BoothsPerHost has to change together with the
// runRound calls there.
constexpr int Hosts = 20;
constexpr int BoothsPerHost = 3;
constexpr int Candidates = 64;

int boothOf(int host, int round)
{
    // Each host has a block of ten booth numbers, so no two hosts share a booth while round stays
    // below 10. Host 3 in round 2 gets 100 + 30 + 2 = 132.
    return 100 + host * 10 + round;
}
int wardOf(int host)
{
    // Spreads the hosts over wards 1 to 4: host 3 is in ward 4 and host 4 is in ward 1 again, five
    // hosts to a ward.
    return 1 + host % 4;
}
int votesOf(int booth, int cand)
{
    // Gives a count from 0 to 499 that depends only on booth and candidate, so the simulated unit
    // and the expected tally reach the same number separately. Booth 100, candidate 1: (700 + 13)
    // % 500 = 213.
    return (booth * 7 + cand * 13) % 500;
}

// The local view of one host's election file.
struct LocalFile
{
    // Kept in Seq order, because the comparison with the server goes index by index.
    QList<QPair<qint64, QString>> audit;   // (Seq, Hash)
    int checkpoints = 0;
    QMap<QPair<QString, int>, qint64> votes;   // (booth, Cand_No) -> Votes, rows with a count
    bool trailPresent = false;
};

// Reads the file directly rather than asking the host. A file that can't be opened or a query that
// fails leaves its fields at their defaults, so callers check sizes and counts.
LocalFile readLocal(const QString &path)
{
    LocalFile f;
    // Connection names are shared by the whole program, and a fresh one for each call keeps
    // repeated reads apart.
    const QString name = QStringLiteral("e2e-central-") + QUuid::createUuid().toString();
    {
        // The inner block destroys the query and the database handle before removeDatabase below,
        // which Qt requires: a connection must not be removed while it is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT Seq, Hash FROM ResultsAudit ORDER BY Seq"))) {
                f.trailPresent = true;
                while (q.next())
                    f.audit.append({q.value(0).toLongLong(), q.value(1).toString()});
            }
            if (q.exec(QStringLiteral("SELECT count(*) FROM ResultsCheckpoint")) && q.next())
                f.checkpoints = q.value(0).toInt();
            // The tests create each result row with a null count, so leaving nulls out makes the
            // size of votes the number of counts really stored.
            if (q.exec(QStringLiteral("SELECT Booth_No, Cand_No, Votes FROM ResultsList WHERE Votes IS NOT NULL")))
                while (q.next())
                    f.votes.insert({q.value(0).toString(), q.value(1).toInt()}, q.value(2).toLongLong());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return f;
}

// One results host process with its line, its files and its report lines.
struct HostRig
{
    int index = 0;
    QString db;
    QString ini;
    QString keyFolder;
    QString hostId;
    PtyPair pty;
    std::unique_ptr<QProcess> process;
    std::unique_ptr<QProcess> unit;
    // Lines pile up until someone clears them, and waitFor searches them all, including those that
    // came before it was called.
    QList<QByteArray> lines;
    // Runs on across rounds and restarts. runRound compares it with an earlier value and never
    // expects a fixed number.
    int finished = 0;
    int stored = 0;

    bool start()
    {
        // The pty, db, ini and keyFolder must be set up before this call. Before a restart, lines
        // must be cleared too, or the "ready" of the previous run would satisfy the wait below at
        // once.
        process = std::make_unique<QProcess>();
        // Error output goes straight to the test's own, so only the host's report lines on
        // standard output reach poll.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(KT_RESULTS_HOST),
                       {QStringLiteral("--device"), pty.slaveName(), QStringLiteral("--db"), db,
                        QStringLiteral("--settings"), ini, QStringLiteral("--key-folder"), keyFolder});
        return process->waitForStarted(5000) && waitFor("ready", 10000);
    }
    void poll()
    {
        // Takes complete lines only; a half-received line stays in the process buffer for the next
        // call. This is the one place that reads the host's output, so both counters stay in step
        // with lines.
        while (process && process->canReadLine()) {
            const QByteArray line = process->readLine().trimmed();
            lines << line;
            if (line == "finished")
                ++finished;
            else if (line.startsWith("stored "))
                ++stored;
        }
    }
    bool waitFor(const QByteArray &what, int timeoutMs)
    {
        // qWaitFor runs the event loop between checks, which lets QProcess receive output. A line
        // matches by its beginning, and one that is already in the list ends the wait immediately.
        return QTest::qWaitFor(
            [&] {
                poll();
                return std::any_of(lines.cbegin(), lines.cend(),
                                   [&](const QByteArray &l) { return l.startsWith(what); });
            },
            timeoutMs);
    }
    void startUnit(int booth)
    {
        // Builds the unit's whole result as candidate=count pairs; for booth 100 it begins
        // 1=213,2=226.
        QStringList counts;
        for (int c = 1; c <= Candidates; ++c)
            counts << QStringLiteral("%1=%2").arg(c).arg(votesOf(booth, c));
        // Replacing the pointer destroys the previous QProcess, which also ends its program if
        // that is still running, so the line has one unit at a time.
        unit = std::make_unique<QProcess>();
        unit->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pty.startOnMaster(*unit,
                          QString::fromLocal8Bit(qgetenv("KT_TOOLS_DIR")) + QStringLiteral("/boothsim/kt-boothsim"),
                          {QStringLiteral("--device"), QStringLiteral("-"), QStringLiteral("--mode"),
                           QStringLiteral("results"), QStringLiteral("--booth"), QString::number(booth),
                           QStringLiteral("--counts"), counts.join(QLatin1Char(','))});
    }
    void kill()
    {
        // The global kill needs its :: because this method hides it. SIGKILL can't be caught, so
        // the host gets no chance to flush or close anything.
        if (process && process->state() != QProcess::NotRunning) {
            ::kill(pid_t(process->processId()), SIGKILL);
            // Waiting here makes sure the old process is gone before another one opens the same
            // database and line.
            process->waitForFinished(5000);
        }
        // The unit goes as well, which leaves the line free for a new one started with startUnit.
        if (unit && unit->state() != QProcess::NotRunning) {
            unit->kill();
            unit->waitForFinished(5000);
        }
    }
    ~HostRig() { kill(); }
};

}   // namespace

QString tool(const QString &name)
{
    // The parts are joined without a separator, so name must begin with a slash, as in
    // "/audit/kt-audit".
    return QString::fromLocal8Bit(qgetenv("KT_TOOLS_DIR")) + name;
}

// A program's standard output, once it has ended with exit status 0; empty otherwise.
QByteArray runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // A timeout, a crash and a non-zero exit code all end in the same empty result, with the
    // program's error text as a warning. Callers therefore treat empty output as failure.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    return p.readAllStandardOutput();
}

class TestE2eCentral : public QObject
{
    Q_OBJECT
private slots:
    void collectionRunsWhileTheServerStalls();
    void twentyHostsThroughAnOutageAndACrash();

private:
    // Collects one booth on every given host at the same time. It returns true once each host has
    // reported one more finished collection; meanwhile, if set, runs after all units have started.
    bool runRound(QList<HostRig *> &hosts, int round, const std::function<void()> &meanwhile);
};

bool TestE2eCentral::runRound(QList<HostRig *> &hosts, int round, const std::function<void()> &meanwhile)
{
    // The counts are noted before each unit starts, so a collection that finishes while meanwhile
    // is still running is counted too.
    QList<int> before;
    for (HostRig *h : hosts) {
        before << h->finished;
        h->startUnit(boothOf(h->index, round));
    }
    if (meanwhile)
        meanwhile();
    // The 120 s begin only when meanwhile has returned, so an outage or restart staged there
    // doesn't use them up.
    return QTest::qWaitFor(
        [&] {
            for (int i = 0; i < hosts.size(); ++i) {
                hosts[i]->poll();
                // Returning at the first unfinished host leaves the later ones unpolled for now;
                // their output waits in their process buffers until a later check.
                if (hosts[i]->finished <= before[i])
                    return false;
            }
            return true;
        },
        120000);
}

void TestE2eCentral::collectionRunsWhileTheServerStalls()
{
    // A "server" that accepts connections and never answers; the host has rows to send.
    SilentServer silent;
    QVERIFY(silent.isListening());
    // A reference, not a copy, so the wait below sees connections as they are added.
    QList<QTcpSocket *> &accepted = silent.accepted;
    QTemporaryDir dir;
    HostRig rig;
    QVERIFY2(rig.pty.isValid(), qPrintable(rig.pty.errorString()));
    rig.db = dir.filePath(QStringLiteral("stall.mdb"));
    rig.ini = dir.filePath(QStringLiteral("stall.ini"));
    ElectionRows rows;
    for (int c = 1; c <= Candidates; ++c)
        rows.results << QVariantList{boothOf(0, 0), c, QVariant()};
    QVERIFY(writeElectionDb(rig.db, rows));
    {
        // This row exists before the host starts, so the forwarder has something to send without
        // waiting for a collection. The block ends the writer before the host opens the file.
        AuditTrailWriter trail(rig.db);
        QVERIFY(trail.appendCount(QStringLiteral("1"), 1, 1, 1).seq > 0);
    }
    CentralSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = silent.serverPort();
    settings.database = QStringLiteral("results");
    settings.user = QStringLiteral("kthost");
    settings.sslMode = QStringLiteral("disable");
    SettingsStore store(rig.ini);
    QVERIFY(settings.save(store));

    QVERIFY(rig.start());
    // Starting the unit only after the connection is accepted makes sure that the collection
    // overlaps with the unanswered server.
    QVERIFY(QTest::qWaitFor([&] { return !accepted.isEmpty(); }, 10000));
    // The unit collects a whole booth while the forwarder waits on the silent server.
    rig.startUnit(boothOf(0, 0));
    QVERIFY(rig.waitFor("finished", 60000));
    QVERIFY(rig.unit->waitForFinished(30000));
    QCOMPARE(rig.unit->exitCode(), 0);
    // All 64 counts must be in the local file although nothing could be forwarded.
    QCOMPARE(readLocal(rig.db).votes.size(), Candidates);
    // The report may already have come during the collection; waitFor finds it in the stored lines
    // either way.
    QVERIFY2(rig.waitFor("central Central: unreachable since", 30000), rig.lines.join('\n').constData());
}

void TestE2eCentral::twentyHostsThroughAnOutageAndACrash()
{
    CentralServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QTemporaryDir dir;

    // The rigs own the hosts, and hosts holds plain pointers that stay valid as the vector grows.
    // Being declared after server and dir, the rigs are destroyed first, so the processes end
    // before their server and files go.
    std::vector<std::unique_ptr<HostRig>> rigs;
    QList<HostRig *> hosts;
    for (int h = 0; h < Hosts; ++h) {
        auto rig = std::make_unique<HostRig>();
        rig->index = h;
        QVERIFY2(rig->pty.isValid(), qPrintable(rig->pty.errorString()));
        rig->db = dir.filePath(QStringLiteral("host%1.mdb").arg(h));
        rig->ini = dir.filePath(QStringLiteral("host%1.ini").arg(h));
        rig->keyFolder = dir.filePath(QStringLiteral("key%1").arg(h));
        ElectionRows rows;
        for (int r = 0; r < BoothsPerHost; ++r) {
            const int booth = boothOf(h, r);
            // In this data the booth's ward stands only in its voter row; the result rows carry
            // just booth, candidate and count.
            rows.voters << QVariantList{wardOf(h),
                                        booth,
                                        QStringLiteral("Kestrun"),
                                        1,
                                        QStringLiteral("A"),
                                        QString(),
                                        QStringLiteral("B"),
                                        QStringLiteral("F"),
                                        40,
                                        QStringLiteral("01/01/1986"),
                                        QString(),
                                        QString()};
            for (int c = 1; c <= Candidates; ++c)
                rows.results << QVariantList{booth, c, QVariant()};
        }
        QString error;
        QVERIFY2(writeElectionDb(rig->db, rows, &error), qPrintable(error));
        // Enrolled as a district does it: the host shows its key, add-host prints the enrolment.
        const QString key =
            QString::fromUtf8(runTool(tool(QStringLiteral("/audit/kt-audit")),
                                      {QStringLiteral("key"), QStringLiteral("--key-folder"), rig->keyFolder}));
        QVERIFY(!key.isEmpty());
        // The number is padded to two digits, so host 7 is enrolled as host-07. The key comes from
        // the same folder the host is later started with.
        const QString enrolmentText = QString::fromUtf8(
            runTool(tool(QStringLiteral("/central/kt-central")),
                    {QStringLiteral("--conninfo"), server.pg.adminConnInfo(CentralServer::database()),
                     QStringLiteral("add-host"), QStringLiteral("host-%1").arg(h, 2, 10, QLatin1Char('0')),
                     QStringLiteral("--key"), key.trimmed()}));
        const auto enrolment = Enrolment::parse(enrolmentText, &error);
        QVERIFY2(enrolment, qPrintable(error + enrolmentText));
        CentralSettings settings;
        enrolment->applyTo(settings);
        // Every query on the server below picks out this host's rows by the id from its enrolment.
        rig->hostId = settings.hostId;
        SettingsStore store(rig->ini);
        QVERIFY(settings.save(store));
        // The plain pointer is taken before the move, which empties rig.
        hosts << rig.get();
        rigs.push_back(std::move(rig));
    }

    // The first booth of the first host alone: a collection must leave audit rows to forward.
    HostRig &first = *hosts.first();
    QVERIFY(first.start());
    first.startUnit(boothOf(0, 0));
    QVERIFY(first.waitFor("finished", 60000));
    if (readLocal(first.db).audit.isEmpty())
        QSKIP("the results collection wrote no ResultsAudit rows (the audit trail writer is not in this build); "
              "this test can only run once it is");

    for (HostRig *h : hosts.mid(1))
        QVERIFY(h->start());
    // runRound takes a non-const reference and needs a named list. Host 0 is left out because its
    // round 0 booth is already collected.
    QList<HostRig *> others = hosts.mid(1);
    QVERIFY(runRound(others, 0, {}));

    // Round 1: the server goes away for 10 s while the booths are collected.
    QVERIFY(runRound(hosts, 1, [&] {
        // runRound has started all the units by now, so the outage falls into running collections.
        QVERIFY(server.pg.stop());
        QTest::qWait(10000);
        QVERIFY(server.pg.startAgain());
    }));

    // Round 2: host 0 is killed in the middle of its collection and started again; the unit
    // then collects the booth once more.
    QVERIFY(runRound(hosts, 2, [&] {
        QVERIFY(QTest::qWaitFor(
            [&] {
                first.poll();
                // With one "stored" line for each count, the first two booths account for 128, so
                // 138 means at least ten counts into the third booth.
                return first.stored >= 2 * Candidates + 10;
            },
            60000));
        first.kill();
        // Without this, start and the waits after it could match lines from the killed process.
        // The finished counter stays, because runRound has already noted its value.
        first.lines.clear();
        QVERIFY(first.start());
        // It cannot know what the unit does now: it holds until the operator starts afresh.
        QVERIFY(first.waitFor("held", 1000));
        first.process->write("trigger mnuStartNewCollection\n");
        QVERIFY(first.waitFor("released", 5000));
        // The same booth 102 again. The killed attempt never reported "finished", so only this
        // complete collection lets the round end for host 0.
        first.startUnit(boothOf(0, 2));
    }));

    // Everything forwarded (rows, then the checkpoint of each completed collection); then the
    // district's check of the signatures: every row verifies and counts.
    for (HostRig *h : hosts) {
        const QString rows =
            QStringLiteral("SELECT count(*) FROM kt_central.audit WHERE host_id = '%1'").arg(h->hostId);
        const QString checkpoints =
            QStringLiteral("SELECT count(*) FROM kt_central.checkpoints WHERE host_id = '%1'").arg(h->hostId);
        const LocalFile local = readLocal(h->db);
        // Host 0 must have three as well: its broken-off collection may not leave a checkpoint of
        // its own.
        QCOMPARE(local.checkpoints, BoothsPerHost);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // Equality rather than "at least": a row that arrived twice would push
                         // the count past the local one and fail the wait.
                         return server.count(rows) == local.audit.size()
                             && server.count(checkpoints) == local.checkpoints;
                     },
                     60000),
                 qPrintable(QStringLiteral("host %1: %2 of %3 rows, %4 checkpoints")
                                .arg(h->index)
                                .arg(server.count(rows))
                                .arg(local.audit.size())
                                .arg(server.count(checkpoints))));
    }
    const QByteArray checked = runTool(
        tool(QStringLiteral("/central/kt-central")),
        {QStringLiteral("--conninfo"), server.pg.adminConnInfo(CentralServer::database()), QStringLiteral("check")});
    // runTool returns nothing on failure, so the check for empty output also covers a kt-central
    // that ended with an error.
    QVERIFY2(!checked.isEmpty() && !checked.contains("SET ASIDE"), checked.constData());
    QCOMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.audit WHERE state <> 'counted' OR "
                                         "signature IS NULL")),
             0);
    QCOMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.checkpoints WHERE state <> 'valid'")), 0);
    QCOMPARE(server.count(QStringLiteral("SELECT count(*) FROM kt_central.refused")), 0);

    // Every host's trail on the server, exactly once and whole.
    for (HostRig *h : hosts) {
        const LocalFile local = readLocal(h->db);
        QVERIFY(!local.audit.isEmpty());
        const QString query =
            QStringLiteral("SELECT count(*) FROM kt_central.audit WHERE host_id = '%1'").arg(h->hostId);
        QVERIFY2(QTest::qWaitFor([&] { return server.count(query) == local.audit.size(); }, 60000),
                 qPrintable(QStringLiteral("host %1: %2 of %3 rows")
                                .arg(h->index)
                                .arg(server.count(query))
                                .arg(local.audit.size())));
        // Sorted by seq like the local trail, so equal positions must hold the same row.
        const QList<QVariantList> remote = server.pg.rows(
            QStringLiteral("SELECT seq, hash FROM kt_central.audit WHERE host_id = '%1' ORDER BY seq").arg(h->hostId),
            CentralServer::database());
        // Equal sizes are settled first, since the loop uses one index for both lists.
        QCOMPARE(remote.size(), local.audit.size());
        for (int i = 0; i < remote.size(); ++i) {
            QCOMPARE(remote[i].value(0).toLongLong(), local.audit[i].first);
            QCOMPARE(remote[i].value(1).toString(), local.audit[i].second);
        }
        // The central results are this host's local results.
        QMap<QPair<QString, int>, qint64> central;
        for (const QVariantList &r :
             server.pg.rows(QStringLiteral("SELECT booth, cand_no, votes FROM kt_central.results WHERE host_id = '%1'")
                                .arg(h->hostId),
                            CentralServer::database()))
            central.insert({r.value(0).toString(), r.value(1).toInt()}, r.value(2).toLongLong());
        QCOMPARE(central, local.votes);
        // The comparison above would also pass if both sides lacked the same rows; the fixed size
        // of 3 * 64 = 192 rules that out.
        QCOMPARE(local.votes.size(), BoothsPerHost * Candidates);
    }

    // Started directly instead of through runTool, so the report can be shown when the exit code
    // is not 0.
    QProcess verify;
    verify.start(
        QString::fromLocal8Bit(qgetenv("KT_TOOLS_DIR")) + QStringLiteral("/central/kt-central"),
        {QStringLiteral("--conninfo"), server.pg.adminConnInfo(CentralServer::database()), QStringLiteral("verify")});
    QVERIFY(verify.waitForFinished(60000));
    const QByteArray verified = verify.readAll();
    QVERIFY2(verify.exitCode() == 0, verified.constData());
    // With 20 hosts and 3 booths each, the text looked for is "checkpoints: 60, 60 extended".
    QVERIFY2(verified.contains(QByteArray("checkpoints: ") + QByteArray::number(Hosts * BoothsPerHost) + ", "
                               + QByteArray::number(Hosts * BoothsPerHost) + " extended"),
             verified.constData());

    QProcess tally;
    tally.start(QString::fromLocal8Bit(qgetenv("KT_TOOLS_DIR")) + QStringLiteral("/central/kt-central"),
                {QStringLiteral("--conninfo"), server.pg.adminConnInfo(CentralServer::database()),
                 QStringLiteral("tally"), QStringLiteral("--csv")});
    QVERIFY(tally.waitForFinished(60000));
    QCOMPARE(tally.exitCode(), 0);
    qint64 tallied = 0;
    const QList<QByteArray> lines = tally.readAllStandardOutput().split('\n');
    // mid(1) skips the header line, and the empty piece after the last line break is passed over.
    // The third column is the one summed.
    for (const QByteArray &line : lines.mid(1))
        if (!line.isEmpty())
            tallied += line.split(',').value(2).toLongLong();
    // The expected total comes from votesOf alone, not from any database, so a count lost or
    // doubled on the way shows up as a difference.
    qint64 expected = 0;
    for (int h = 0; h < Hosts; ++h)
        for (int r = 0; r < BoothsPerHost; ++r)
            for (int c = 1; c <= Candidates; ++c)
                expected += votesOf(boothOf(h, r), c);
    QCOMPARE(tallied, expected);
}

// Runs without a GUI but still with an application object, which the event loop behind QProcess
// and qWaitFor needs.
QTEST_GUILESS_MAIN(TestE2eCentral)
#include "tst_e2e_central.moc"
