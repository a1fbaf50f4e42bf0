// SPDX-License-Identifier: GPL-3.0-or-later
// End to end over a pseudo-terminal pair: the host (kt_results_host, a process of its own: the
// serial port, the comm event handling and the results collection) on the slave side, the unit
// on the master side, played by this test or by the booth-unit simulator kt-boothsim.
#include "database/audittrail.h"
#include "database/resultsstore.h"
#include "support/electiondbfixture.h"
#include "support/programrun.h"
#include "support/ptypair.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

const QByteArray ok("$OK\r");

QString hostProgram()
{
    return QStringLiteral(KT_RESULTS_HOST);
}

QString auditProgram()
{
    return QStringLiteral(KT_AUDIT);
}

// kt-audit verify on the database: its exit code, and what it printed.
int verifyTrail(const QString &db, QString *output = nullptr)
{
    const ProgramRun run = runProgram(auditProgram(), {QStringLiteral("--db"), db, QStringLiteral("verify")});
    if (output)
        *output = run.out + run.err;
    return run.exitCode;
}

QString simulatorProgram()
{
#ifdef KT_BOOTHSIM
    if (QFileInfo::exists(QStringLiteral(KT_BOOTHSIM)))
        return QStringLiteral(KT_BOOTHSIM);
#endif
    const QString dir = qEnvironmentVariable("KT_TOOLS_DIR");
    const QString candidate = dir + QStringLiteral("/boothsim/kt-boothsim");
    return !dir.isEmpty() && QFileInfo::exists(candidate) ? candidate : QString();
}

// Booth 7 first (candidates 1 to 3), then booth 12 (candidates 1 to 64).
ElectionRows sampleRows()
{
    ElectionRows rows;
    for (int c = 1; c <= 3; ++c)
        rows.results << QVariantList{7, c, QVariant()};
    for (int c = 1; c <= 64; ++c)
        rows.results << QVariantList{12, c, QVariant()};
    return rows;
}

// Votes of one booth by Cand_No, NULL as an invalid QVariant; and the integrity check's answer.
struct DbView
{
    QMap<int, QVariant> votes;
    QString integrity;
};

DbView readDb(const QString &path, int booth)
{
    DbView view;
    const QString name = QStringLiteral("e2e-check");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT Cand_No, Votes FROM ResultsList WHERE Booth_No = ? ORDER BY rowid"));
            q.addBindValue(booth);
            q.exec();
            while (q.next())
                view.votes.insert(q.value(0).toInt(), q.value(1).isNull() ? QVariant() : QVariant(q.value(1).toInt()));
            QSqlQuery check(db);
            if (check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next())
                view.integrity = check.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return view;
}

// The host process and its report lines; its standard input takes commands ("trigger mnuResults").
class Host
{
public:
    bool start(const QString &device, const QString &db, const QStringList &more = {}, bool waitReady = true)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(hostProgram(),
                      QStringList{QStringLiteral("--device"), device, QStringLiteral("--db"), db} + more);
        return process.waitForStarted(5000) && (!waitReady || waitFor("ready"));
    }
    void command(const QByteArray &line)
    {
        process.write(line + '\n');
        process.waitForBytesWritten(5000);
    }
    // Reads what the host reports until it has been silent for quietMs.
    void drain(int quietMs)
    {
        while (process.waitForReadyRead(quietMs))
            while (process.canReadLine())
                seen << process.readLine().trimmed();
        while (process.canReadLine())
            seen << process.readLine().trimmed();
    }
    bool sawLine(const QByteArray &prefix) const
    {
        for (const QByteArray &l : seen)
            if (l.startsWith(prefix))
                return true;
        return false;
    }
    // Waits for a report line that starts with the prefix; earlier lines are kept in seen.
    bool waitFor(const QByteArray &prefix, int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                seen << line;
                if (line.startsWith(prefix))
                    return true;
            }
            if (timer.elapsed() > timeoutMs || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(50);
        }
    }
    void kill()
    {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
    }
    ~Host()
    {
        if (process.state() != QProcess::NotRunning)
            kill();
    }
    QProcess process;
    QList<QByteArray> seen;
};

// The unit's side, played by the test: each text is sent, its echo awaited, then the answer sent.
class Unit
{
public:
    explicit Unit(PtyPair &pty) : m_pty(pty) {}
    // Sends the text and returns what came back, up to the length of the expected echo.
    QByteArray sendAndEcho(const QByteArray &text, qint64 echoLength = -1)
    {
        m_pty.writeMaster(text);
        return m_pty.readMaster(3000, echoLength < 0 ? text.size() : echoLength);
    }
    void answer(const QByteArray &text) { m_pty.writeMaster(text); }

private:
    PtyPair &m_pty;
};

}   // namespace

class TestE2eResults : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void collectionStoresAllCountsAndSecondReplaces();
    void killedHostKeepsAcknowledgedCounts_data();
    void killedHostKeepsAcknowledgedCounts();
    void simulatorCollection_data();
    void simulatorCollection();
    void killedAtRandomPointsLosesNothing();
    void resynchronisesAfterAbandonment_data();
    void resynchronisesAfterAbandonment();

private:
    bool collect(Host &host, Unit &unit, const QByteArray &booth, const std::function<int(int)> &count,
                 int cycles = 64);

    QTemporaryDir dir;
    QString dbPath;
};

void TestE2eResults::init()
{
    dbPath = dir.filePath(QStringLiteral("%1.mdb").arg(QTest::currentTestFunction()));
    QFile::remove(dbPath);
    QString error;
    QVERIFY2(writeElectionDb(dbPath, sampleRows(), &error), qPrintable(error));
}

// One collection as the unit runs it: a line that starts it, the booth, then for each cycle the
// candidate and the count, each echoed by the host and acknowledged.
bool TestE2eResults::collect(Host &host, Unit &unit, const QByteArray &booth, const std::function<int(int)> &count,
                             int cycles)
{
    unit.answer("results\r");
    if (!host.waitFor("started"))
        return false;
    if (unit.sendAndEcho(booth + '\r') != booth + '\r')
        return false;
    unit.answer(ok);
    for (int c = 1; c <= cycles; ++c) {
        const QByteArray cand = QByteArray::number(c) + '\r';
        const QByteArray votes = QByteArray::number(count(c)) + '\r';
        if (unit.sendAndEcho(cand) != cand)
            return false;
        unit.answer(ok);
        if (unit.sendAndEcho(votes) != votes)
            return false;
        unit.answer(ok);
    }
    return true;
}

void TestE2eResults::collectionStoresAllCountsAndSecondReplaces()
{
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    Host host;
    QVERIFY(host.start(pty.slaveName(), dbPath));
    Unit unit(pty);

    QVERIFY(collect(host, unit, "12", [](int c) { return c * 3; }));
    QVERIFY(host.waitFor("finished"));
    DbView view = readDb(dbPath, 12);
    for (int c = 1; c <= 64; ++c)
        QCOMPARE(view.votes.value(c), QVariant(c * 3));

    QVERIFY(collect(host, unit, "12", [](int c) { return 1000 + c; }));
    QVERIFY(host.waitFor("finished"));
    view = readDb(dbPath, 12);
    for (int c = 1; c <= 64; ++c)
        QCOMPARE(view.votes.value(c), QVariant(1000 + c));
    QCOMPARE(view.integrity, QStringLiteral("ok"));
    QVERIFY(readDb(dbPath, 7).votes.value(1).isNull());
}

void TestE2eResults::killedHostKeepsAcknowledgedCounts_data()
{
    QTest::addColumn<int>("killAt");
    QTest::addColumn<bool>("waitForCommit");
    // The host is killed right after the unit acknowledged count killAt: once the host has
    // reported the commit, or at once, while the commit may be in flight.
    QTest::newRow("after the commit of count 1") << 1 << true;
    QTest::newRow("after the commit of count 30") << 30 << true;
    QTest::newRow("count 30 in flight") << 30 << false;
    QTest::newRow("count 63 in flight") << 63 << false;
}

void TestE2eResults::killedHostKeepsAcknowledgedCounts()
{
    QFETCH(int, killAt);
    QFETCH(bool, waitForCommit);

    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    Host host;
    QVERIFY(host.start(pty.slaveName(), dbPath));
    Unit unit(pty);

    QVERIFY(collect(
        host, unit, "12", [](int c) { return 500 + c; }, killAt - 1));
    const QByteArray cand = QByteArray::number(killAt) + '\r';
    QCOMPARE(unit.sendAndEcho(cand), cand);
    unit.answer(ok);
    const QByteArray votes = QByteArray::number(500 + killAt) + '\r';
    QCOMPARE(unit.sendAndEcho(votes), votes);
    unit.answer(ok);
    if (waitForCommit) {
        // "stored ROWID BOOTH CAND VOTES" for this candidate
        do
            QVERIFY(host.waitFor("stored "));
        while (host.seen.last().split(' ').value(3) != QByteArray::number(killAt));
    }
    host.kill();

    const DbView view = readDb(dbPath, 12);
    QCOMPARE(view.integrity, QStringLiteral("ok"));
    // Every count whose commit the unit could have seen (the host echoed the next text only after
    // it) is stored; the one in flight is either stored whole or not at all; nothing else is.
    for (int c = 1; c < killAt; ++c)
        QCOMPARE(view.votes.value(c), QVariant(500 + c));
    if (waitForCommit)
        QCOMPARE(view.votes.value(killAt), QVariant(500 + killAt));
    else
        QVERIFY(view.votes.value(killAt).isNull() || view.votes.value(killAt) == QVariant(500 + killAt));
    for (int c = killAt + 1; c <= 64; ++c)
        QVERIFY(view.votes.value(c).isNull());
}

void TestE2eResults::simulatorCollection_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("candidates");
    QTest::addColumn<QStringList>("hostOptions");
    const QStringList none;
    QTest::newRow("all 64, acknowledged at once") << none << 64 << none;
    QTest::newRow("a wrong answer first each time") << QStringList{QStringLiteral("--wrong-ack")} << 64 << none;
    QTest::newRow("a count out of range first")
        << QStringList{QStringLiteral("--count-text"), QStringLiteral("40000")} << 64 << none;
    QTest::newRow("the unit stops after 5")
        << QStringList{QStringLiteral("--stop-after"), QStringLiteral("5")} << 5 << none;
    QTest::newRow("CR LF line ends") << QStringList{QStringLiteral("--crlf")} << 64 << none;
    QTest::newRow("CR LF, wrong answers and a refused count first")
        << QStringList{QStringLiteral("--crlf"), QStringLiteral("--wrong-ack"), QStringLiteral("--count-text"),
                       QStringLiteral("-5")}
        << 64 << none;
    // Database > Results chosen again while the collection runs leaves it as it is.
    QTest::newRow("Results chosen again at candidate 5")
        << none << 64
        << QStringList{QStringLiteral("--command-at"), QStringLiteral("5"), QStringLiteral("--command"),
                       QStringLiteral("mnuResults")};
}

void TestE2eResults::simulatorCollection()
{
    QFETCH(QStringList, options);
    QFETCH(int, candidates);
    QFETCH(QStringList, hostOptions);
    const QString sim = simulatorProgram();
    if (sim.isEmpty())
        QSKIP("kt-boothsim is not built");

    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    Host host;
    QVERIFY(host.start(pty.slaveName(), dbPath, hostOptions));

    QStringList counts;
    for (int c = 1; c <= 64; ++c)
        counts << QStringLiteral("%1=%2").arg(c).arg(c * 7);
    QProcess unit;
    unit.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pty.startOnMaster(unit, sim,
                      QStringList{QStringLiteral("--device"), QStringLiteral("-"), QStringLiteral("--mode"),
                                  QStringLiteral("results"), QStringLiteral("--booth"), QStringLiteral("12"),
                                  QStringLiteral("--counts"), counts.join(QLatin1Char(','))}
                          + options);
    QVERIFY(unit.waitForStarted(5000));
    QVERIFY(unit.waitForFinished(60000));
    QCOMPARE(unit.exitStatus(), QProcess::NormalExit);
    QCOMPARE(unit.exitCode(), 0);

    if (candidates == 64) {
        QVERIFY(host.waitFor("finished"));
    } else {
        for (int stored = 0; stored < candidates;)
            if (host.waitFor("stored "))
                ++stored;
            else
                QFAIL("the host did not store the counts");
    }
    QVERIFY(!host.sawLine("abandoned"));
    const DbView view = readDb(dbPath, 12);
    for (int c = 1; c <= 64; ++c)
        QCOMPARE(view.votes.value(c), c <= candidates ? QVariant(c * 7) : QVariant());
}

// The host killed again and again at random points of a collection, often right after the unit's
// "$OK" of a count, while its commit may be in flight. After each kill the trail verifies, and
// every count the unit acknowledged is stored (with its audit row) or marked pending (echoed,
// acknowledgement not recorded); none is silently missing and nothing unacknowledged is stored.
void TestE2eResults::killedAtRandomPointsLosesNothing()
{
    QRandomGenerator random(20260101);
    for (int round = 1; round <= 24; ++round) {
        PtyPair pty;
        QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
        Host host;
        QVERIFY(host.start(pty.slaveName(), dbPath));
        Unit unit(pty);
        const int killAt = 1 + int(random.bounded(64));   // the count whose "$OK" goes last
        const bool atOnce = random.bounded(2) == 0;       // or after its commit may have come
        auto value = [round](int c) { return round * 100 + c; };
        QVERIFY(collect(host, unit, "12", value, killAt - 1));
        const QByteArray cand = QByteArray::number(killAt) + '\r';
        QCOMPARE(unit.sendAndEcho(cand), cand);
        unit.answer(ok);
        const QByteArray votes = QByteArray::number(value(killAt)) + '\r';
        QCOMPARE(unit.sendAndEcho(votes), votes);
        unit.answer(ok);
        if (!atOnce)
            QTest::qWait(int(random.bounded(3)));
        host.kill();

        QString report;
        QCOMPARE(verifyTrail(dbPath, &report), 0);
        const DbView view = readDb(dbPath, 12);
        QCOMPARE(view.integrity, QStringLiteral("ok"));
        ResultsStore store(dbPath, ResultsStore::Access::ReadOnly);
        store.open();
        AuditTrail::LastCollections last;
        for (const AuditRecord &r : store.readAudit())
            last.apply(r);
        const AuditTrail::Collection collection = last.byBooth().value(QStringLiteral("12"));
        for (int c = 1; c < killAt; ++c)
            QCOMPARE(view.votes.value(c), QVariant(value(c)));
        const bool stored = view.votes.value(killAt) == QVariant(value(killAt));
        const bool pending =
            collection.pending.contains(killAt) && collection.pending.value(killAt).newVotes.toInt() == value(killAt);
        QVERIFY2(stored != pending,
                 qPrintable(QStringLiteral("round %1, count %2: stored %3, pending %4\n%5")
                                .arg(round)
                                .arg(killAt)
                                .arg(stored)
                                .arg(pending)
                                .arg(report)));
        if (pending)
            QVERIFY2(report.contains(QStringLiteral("pending: booth 12, candidate %1").arg(killAt)),
                     qPrintable(report));
        for (int c = killAt + 1; c <= 64; ++c)
            QVERIFY(view.votes.value(c) != QVariant(value(c)));
        QCOMPARE(collection.counts, stored ? killAt : killAt - 1);
    }
}

void TestE2eResults::resynchronisesAfterAbandonment_data()
{
    QTest::addColumn<QString>("command");   // the operator's command at candidate 3; empty: the line drops there
    QTest::newRow("Voters, confirmed") << "mnuVoters";
    QTest::newRow("Candidates, confirmed") << "mnuCandidates";
    QTest::newRow("port closed") << "mnuOpen";
    QTest::newRow("Abandon") << "mnuAbandon";
    QTest::newRow("far end lost") << "";
}

// The collection is abandoned at candidate 3 while the unit (the simulator) goes on with its
// sequence where it was, moving on whenever its echo does not come; then a unit starts booth 12
// afresh. Every booth number appears among the unit's texts, so a text from the middle of the
// sequence taken for a booth would store counts under it: no count may be stored under any booth
// but 12, and booth 12 gets the counts of the fresh start.
void TestE2eResults::resynchronisesAfterAbandonment()
{
    QFETCH(QString, command);
    const QString sim = simulatorProgram();
    if (sim.isEmpty())
        QSKIP("kt-boothsim is not built");
    ElectionRows rows;
    for (int booth = 1; booth <= 20; ++booth)
        for (int c = 1; c <= 64; ++c)
            rows.results << QVariantList{booth, c, QVariant()};
    QFile::remove(dbPath);
    QString error;
    QVERIFY2(writeElectionDb(dbPath, rows, &error), qPrintable(error));

    const QString link = dir.filePath(QStringLiteral("unit-line"));
    auto counts = [](int base) {
        QStringList list;
        for (int c = 1; c <= 8; ++c)
            list << QStringLiteral("%1=%2").arg(c).arg(base + c);
        return list.join(QLatin1Char(','));
    };
    auto startUnit = [&](QProcess &unit, const QString &countList, const QStringList &more) {
        unit.start(sim,
                   QStringList{QStringLiteral("--pty-link"), link, QStringLiteral("--mode"), QStringLiteral("results"),
                               QStringLiteral("--booth"), QStringLiteral("12"), QStringLiteral("--counts"), countList,
                               QStringLiteral("--start-on-stdin")}
                       + more);
        QVERIFY(unit.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(link) && t.elapsed() < 5000)
            QTest::qWait(20);
        QVERIFY(QFileInfo::exists(link));
    };

    // The first unit: counts 3 to 10, numbers of existing booths.
    QProcess first;
    QStringList firstOptions{QStringLiteral("--continue-after-silence"), QStringLiteral("300")};
    if (command.isEmpty())
        firstOptions << QStringLiteral("--drop-line-at") << QStringLiteral("3");
    startUnit(first, counts(2), firstOptions);
    Host host;
    QStringList hostOptions{QStringLiteral("--quiet-seconds"), QStringLiteral("1"), QStringLiteral("--keep-port-open")};
    if (!command.isEmpty())
        hostOptions << QStringLiteral("--command-at") << QStringLiteral("3") << QStringLiteral("--command") << command;
    QVERIFY(host.start(link, dbPath, hostOptions));
    first.write("\n");
    QVERIFY(first.waitForBytesWritten(5000));
    QVERIFY2(host.waitFor("abandoned", 15000), qPrintable(host.seen.join('\n')));
    if (command == QLatin1String("mnuVoters") || command == QLatin1String("mnuCandidates"))
        QVERIFY2(
            host.sawLine("question A results collection is in progress: booth 12, candidate 3 of 64, 2 counts stored. "
                         "Abandon it?"),
            qPrintable(host.seen.join('\n')));
    QVERIFY(first.waitForFinished(60000));
    const QByteArray firstReport = first.readAllStandardError();
    QVERIFY2(first.exitCode() == 0, firstReport.constData());
    QVERIFY2(firstReport.contains("texts not echoed"), firstReport.constData());

    auto storedVotes = [&] {
        QMap<QPair<int, int>, int> stored;
        for (int booth = 1; booth <= 20; ++booth) {
            const DbView view = readDb(dbPath, booth);
            for (auto it = view.votes.cbegin(); it != view.votes.cend(); ++it)
                if (it->isValid())
                    stored.insert({booth, it.key()}, it->toInt());
        }
        return stored;
    };
    const QMap<QPair<int, int>, int> before{{{12, 1}, 3}, {{12, 2}, 4}};
    QCOMPARE(storedVotes(), before);

    // A unit that starts booth 12 afresh, once the host has its line and the line was quiet.
    host.drain(500);
    QProcess second;
    startUnit(second, counts(100), {});
    QVERIFY(host.waitFor("ready", 10000));
    if (command == QLatin1String("mnuVoters") || command == QLatin1String("mnuCandidates"))
        host.command("trigger mnuResults");
    QVERIFY(host.waitFor("resynced", 10000));
    second.write("\n");
    QVERIFY(second.waitForBytesWritten(5000));
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 0);
    for (int n = 0; n < 8; ++n)
        QVERIFY(host.waitFor("stored ", 10000));
    QMap<QPair<int, int>, int> after;
    for (int c = 1; c <= 8; ++c)
        after.insert({12, c}, 100 + c);
    QCOMPARE(storedVotes(), after);
    QString report;
    QCOMPARE(verifyTrail(dbPath, &report), 0);
    QVERIFY2(!report.contains(QStringLiteral("booth 3")) && !report.contains(QStringLiteral("booth 5")),
             qPrintable(report));
}

QTEST_GUILESS_MAIN(TestE2eResults)
#include "tst_e2e_results.moc"
