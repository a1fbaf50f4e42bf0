// SPDX-License-Identifier: GPL-3.0-or-later
// End to end over a pseudo-terminal pair: the host (kt_results_host, a process of its own: the
// serial port, the comm event handling and the results collection) on the slave side, the unit
// on the master side, played by this test or by the booth-unit simulator kt-boothsim.
#include "database/audittrail.h"
#include "database/resultsstore.h"
#include "resultse2e.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>

using namespace resultse2e;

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
                       QStringLiteral("-40000")}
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
        if (round > 1)
            QVERIFY(host.startNewCollection());   // the last one was killed: the host holds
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

QTEST_GUILESS_MAIN(TestE2eResults)
#include "tst_e2e_results.moc"
