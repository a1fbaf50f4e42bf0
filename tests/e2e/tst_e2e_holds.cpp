// SPDX-License-Identifier: GPL-3.0-or-later
// End to end over a pseudo-terminal, the host (kt_results_host, a process of its own, its store
// worker on a thread of its own) against the booth-unit simulator kt-boothsim: every kind of
// interruption holds the line until the operator acts, whatever the unit does meanwhile; and a unit
// that goes on to its next booth at once loses nothing.
#include "resultse2e.h"

#include <QTemporaryDir>
#include <memory>

using namespace resultse2e;

class TestE2eHolds : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void interruptionHoldsUntilTheOperatorActs_data();
    void interruptionHoldsUntilTheOperatorActs();
    void boothsBackToBack_data();
    void boothsBackToBack();

private:
    QTemporaryDir dir;
    QString dbPath;
};

void TestE2eHolds::init()
{
    dbPath = dir.filePath(QStringLiteral("%1.mdb").arg(QTest::currentTestFunction()));
    QFile::remove(dbPath);
}

// Every kind of interruption, with every way a unit goes on after it when its echo does not come
// (on with its next text, the same text again every 1 s or 3 s, its whole transmission from the
// start line again): the host holds. Whatever the unit sends then is neither echoed nor stored;
// no count lands under a booth other than 12 (every candidate number and most counts the unit
// sends are booths in the table); and once the operator has the unit start again and chooses
// Start a New Collection, all its counts are stored under booth 12.
void TestE2eHolds::interruptionHoldsUntilTheOperatorActs_data()
{
    QTest::addColumn<QString>("interruption");
    QTest::addColumn<QStringList>("behaviour");
    const QList<QPair<const char *, QStringList>> behaviours{
        {"goes on at once", {QStringLiteral("--continue-after-silence"), QStringLiteral("200")}},
        {"resends every 1 s", {QStringLiteral("--resend-every"), QStringLiteral("1000")}},
        {"resends every 3 s", {QStringLiteral("--resend-every"), QStringLiteral("3000")}},
        {"starts afresh", {QStringLiteral("--restart-after-silence"), QStringLiteral("1000")}},
    };
    for (const char *interruption : {"port closed", "port lost", "port reopened", "mode change", "Abandon", "stall",
                                     "kill and restart", "Exit and restart"})
        for (const auto &[name, options] : behaviours)
            QTest::newRow(
                qPrintable(QStringLiteral("%1, unit %2").arg(QLatin1String(interruption), QLatin1String(name))))
                << QString::fromLatin1(interruption) << options;
}

void TestE2eHolds::interruptionHoldsUntilTheOperatorActs()
{
    QFETCH(QString, interruption);
    QFETCH(QStringList, behaviour);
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
        for (int c = 1; c <= 64; ++c)
            list << QStringLiteral("%1=%2").arg(c).arg(base + c);
        return list.join(QLatin1Char(','));
    };
    auto startUnit = [&](QProcess &unit, int base, const QStringList &more) {
        unit.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        unit.start(sim,
                   QStringList{QStringLiteral("--pty-link"), link, QStringLiteral("--mode"), QStringLiteral("results"),
                               QStringLiteral("--booth"), QStringLiteral("12"), QStringLiteral("--counts"),
                               counts(base), QStringLiteral("--start-on-stdin"), QStringLiteral("--start-pause-ms"),
                               QStringLiteral("200")}
                       + more);
        QVERIFY(unit.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(link) && t.elapsed() < 5000)
            QTest::qWait(20);
        QVERIFY(QFileInfo::exists(link));
    };

    // The first unit, at candidate 3 when the interruption comes; its counts 3 to 66.
    QStringList firstOptions = behaviour;
    if (interruption == QLatin1String("port lost"))
        firstOptions << QStringLiteral("--drop-line-at") << QStringLiteral("3");
    if (interruption == QLatin1String("stall"))
        firstOptions << QStringLiteral("--pause-at") << QStringLiteral("3") << QStringLiteral("--pause-ms")
                     << QStringLiteral("4500");
    QProcess first;
    startUnit(first, 2, firstOptions);

    const QStringList common{QStringLiteral("--stall-seconds"), QStringLiteral("3")};
    QStringList hostOptions = common;
    if (interruption != QLatin1String("port closed"))
        hostOptions << QStringLiteral("--keep-port-open");
    const QMap<QString, QString> commands{{QStringLiteral("port closed"), QStringLiteral("mnuOpen")},
                                          {QStringLiteral("port reopened"), QStringLiteral("mnuOpen")},
                                          {QStringLiteral("mode change"), QStringLiteral("mnuVoters")},
                                          {QStringLiteral("Abandon"), QStringLiteral("mnuAbandon")},
                                          {QStringLiteral("Exit and restart"), QStringLiteral("mnuFileExit")}};
    if (commands.contains(interruption))
        hostOptions << QStringLiteral("--command-at") << QStringLiteral("3") << QStringLiteral("--command")
                    << commands.value(interruption);
    auto host = std::make_unique<Host>();
    QVERIFY(host->start(link, dbPath, hostOptions));
    first.write("\n");
    QVERIFY(first.waitForBytesWritten(5000));

    if (interruption == QLatin1String("kill and restart") || interruption == QLatin1String("Exit and restart")) {
        if (interruption == QLatin1String("kill and restart")) {
            do
                QVERIFY2(host->waitFor("stored ", 10000), qPrintable(host->seen.join('\n')));
            while (host->seen.last().split(' ').value(3) != "2");
            host->kill();
        } else {
            QVERIFY2(host->waitFor("exited", 10000), qPrintable(host->seen.join('\n')));
            QVERIFY(host->process.waitForFinished(5000));
        }
        QTest::qWait(500);   // the unit goes on while no program has the line
        host = std::make_unique<Host>();
        QVERIFY(host->start(link, dbPath, common + QStringList{QStringLiteral("--keep-port-open")}));
    }
    QVERIFY2(host->sawOrWaitFor("held", 15000), qPrintable(host->seen.join('\n')));
    if (interruption == QLatin1String("mode change"))
        QVERIFY2(host->sawLine("question A results collection is in progress: booth 12, candidate 3 of 64, 2 counts "
                               "stored. Abandon it?"),
                 qPrintable(host->seen.join('\n')));

    // The unit goes on in its way; the host echoes and stores nothing.
    host->readFor(3500);
    const int storedBefore = host->countOf("stored ");
    const int startedBefore = host->countOf("started");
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
    const QMap<QPair<int, int>, int> held = storedVotes();
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        QCOMPARE(it.key().first, 12);
        QCOMPARE(it.value(), 2 + it.key().second);   // only what the unit meant, as it meant it
        QVERIFY(it.key().second <= 3);
    }

    // The operator acts: the unit is started again (its transmission from the start line, booth
    // 12, counts 101 to 164), and Start a New Collection chosen.
    const int lostBefore = host->countOf("lost "), readyBefore = host->countOf("ready");
    first.kill();
    first.waitForFinished(5000);
    QProcess second;
    startUnit(second, 100, {});
    if (interruption != QLatin1String("port closed")) {
        // The old line went away with the first unit: the host takes the new one when it comes.
        QVERIFY2(host->waitForMore("lost ", lostBefore), qPrintable(host->seen.join('\n')));
        QVERIFY2(host->waitForMore("ready", readyBefore), qPrintable(host->seen.join('\n')));
    }
    QCOMPARE(host->countOf("stored "), storedBefore);
    QCOMPARE(host->countOf("started"), startedBefore);
    if (interruption == QLatin1String("port closed"))
        host->command("trigger mnuOpen");
    if (interruption == QLatin1String("mode change"))
        host->command("trigger mnuResults");
    host->command("trigger mnuStartNewCollection");
    QVERIFY2(host->waitFor("released", 5000), qPrintable(host->seen.join('\n')));
    second.write("\n");
    QVERIFY(second.waitForBytesWritten(5000));
    QVERIFY2(host->waitFor("finished", 30000), qPrintable(host->seen.join('\n')));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);

    QMap<QPair<int, int>, int> after;
    for (int c = 1; c <= 64; ++c)
        after.insert({12, c}, 100 + c);
    QCOMPARE(storedVotes(), after);
    QString report;
    QCOMPARE(verifyTrail(dbPath, &report), 0);
}

// A unit that goes on to its next booth at once: its start line comes 0 or 1 ms after the last
// "$OK", while the last count's commit is under way on the worker's thread, and its booth a moment
// later. Both booths are collected whole.
void TestE2eHolds::boothsBackToBack_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::newRow("0 ms") << 0;
    QTest::newRow("1 ms") << 1;
}

void TestE2eHolds::boothsBackToBack()
{
    QFETCH(int, gapMs);
    const QString sim = simulatorProgram();
    if (sim.isEmpty())
        QSKIP("kt-boothsim is not built");
    ElectionRows rows;
    for (int booth : {12, 13})
        for (int c = 1; c <= 64; ++c)
            rows.results << QVariantList{booth, c, QVariant()};
    QFile::remove(dbPath);
    QVERIFY(writeElectionDb(dbPath, rows));

    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    Host host;
    QVERIFY(host.start(pty.slaveName(), dbPath));
    QStringList counts;
    for (int c = 1; c <= 64; ++c)
        counts << QStringLiteral("%1=%2").arg(c).arg(c * 5);
    QProcess unit;
    unit.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pty.startOnMaster(unit, sim,
                      {QStringLiteral("--device"), QStringLiteral("-"), QStringLiteral("--mode"),
                       QStringLiteral("results"), QStringLiteral("--booth"), QStringLiteral("12,13"),
                       QStringLiteral("--booth-gap-ms"), QString::number(gapMs), QStringLiteral("--start-pause-ms"),
                       QStringLiteral("200"), QStringLiteral("--counts"), counts.join(QLatin1Char(','))});
    QVERIFY(unit.waitForStarted(5000));
    QVERIFY(unit.waitForFinished(60000));
    QCOMPARE(unit.exitCode(), 0);
    QVERIFY(host.waitFor("finished"));
    QVERIFY(host.waitFor("finished"));
    for (int booth : {12, 13}) {
        const DbView view = readDb(dbPath, booth);
        for (int c = 1; c <= 64; ++c)
            QCOMPARE(view.votes.value(c), QVariant(c * 5));
    }
}

QTEST_GUILESS_MAIN(TestE2eHolds)
#include "tst_e2e_holds.moc"
