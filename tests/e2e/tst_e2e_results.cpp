// End to end over a pseudo-terminal pair: the host (kt_results_host, a process of its own: the
// serial port, the comm event handling and the results collection) on the slave side, the unit
// on the master side, played by this test or by the booth-unit simulator kt-boothsim.
#include "support/electiondbfixture.h"
#include "support/ptypair.h"

#include <QFileInfo>
#include <QProcess>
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

// The host process and its report lines.
class Host
{
public:
    bool start(const QString &device, const QString &db)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(hostProgram(), {QStringLiteral("--device"), device, QStringLiteral("--db"), db});
        return process.waitForStarted(5000) && waitFor("ready");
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

} // namespace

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

    QVERIFY(collect(host, unit, "12", [](int c) { return 500 + c; }, killAt - 1));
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
    QTest::newRow("all 64, acknowledged at once") << QStringList() << 64;
    QTest::newRow("a wrong answer first each time") << QStringList{QStringLiteral("--wrong-ack")} << 64;
    QTest::newRow("a count out of range first") << QStringList{QStringLiteral("--count-text"), QStringLiteral("40000")} << 64;
    QTest::newRow("the unit stops after 5") << QStringList{QStringLiteral("--stop-after"), QStringLiteral("5")} << 5;
}

void TestE2eResults::simulatorCollection()
{
    QFETCH(QStringList, options);
    QFETCH(int, candidates);
    const QString sim = simulatorProgram();
    if (sim.isEmpty())
        QSKIP("kt-boothsim is not built");

    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    Host host;
    QVERIFY(host.start(pty.slaveName(), dbPath));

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
    const DbView view = readDb(dbPath, 12);
    for (int c = 1; c <= 64; ++c)
        QCOMPARE(view.votes.value(c), c <= candidates ? QVariant(c * 7) : QVariant());
}

QTEST_GUILESS_MAIN(TestE2eResults)
#include "tst_e2e_results.moc"
