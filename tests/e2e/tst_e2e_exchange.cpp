// SPDX-License-Identifier: GPL-3.0-or-later
// The voter and candidate exchanges end to end: TerminalSession on a pseudo-terminal, the
// booth-unit simulator as a separate process on the far end, a sample database of a few hundred
// voters and candidates. The simulator checks every byte the host sends and exits non-zero on the
// first one that differs, so its exit code 0 means every reply, acknowledgement and end marker was
// right, fault options included; the test then compares what it received with the database.
#include "app/portconnection.h"
#include "app/terminalsession.h"
#include "common/ansicodec.h"
#include "config/settingsstore.h"
#include "sampledb/sampledata.h"
#include "serial/portreconnector.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/csvfile.h"
#include "support/eventloop.h"
#include "support/eventwait.h"
#include "support/fakeclock.h"
#include "support/fakewindowcontrols.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"
#include "terminal/textbox.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QStringList kVoterCodes{"$01", "$02", "$03", "$04", "$05", "$06", "$07", "$08", "$09", "$0A", "$0B", "$0C"};
const QStringList kCandidateCodes{"$01", "$04", "$05", "$06", "$07", "$08", "$09", "$0A", "$0B", "$0C", "$0D"};
constexpr int kVoters = 300;
constexpr int kCandidates = 200;

// The text a column value is sent as: integers in decimal, reals in their shortest form, text
// as stored, null as the empty text.
QString textOf(const QVariant &v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

QList<QStringList> tableRows(const QString &dbPath, const QString &table)
{
    QList<QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2e-check");
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec("SELECT * FROM " + table + " ORDER BY rowid");
            while (q.next()) {
                QStringList row;
                for (int c = 0; c < q.record().count(); ++c)
                    row << AnsiCodec::lineForm(textOf(q.value(c)));
                rows << row;
            }
        }
    }
    QSqlDatabase::removeDatabase("e2e-check");
    return rows;
}

// The simulator's JSON records: bytes as received, written as \u00XX, so Latin-1 gives the bytes
// back and the line's code page the text.
QList<QStringList> simRecords(const QString &path, const QStringList &codes, QStringList *extra = nullptr)
{
    QFile f(path);
    QList<QStringList> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).array()) {
        QStringList row;
        for (const QString &code : codes)
            row << AnsiCodec::toText(v.toObject()[code].toString().toLatin1());
        if (extra)
            *extra << v.toObject()["$11"].toString() + "|" + v.toObject()["$12"].toString();
        out << row;
    }
    return out;
}

// The same from the CSV form (written row by row, so a killed simulator leaves its rows).
QList<QStringList> simCsvRecords(const QString &path, int values)
{
    QList<QStringList> rows;
    const QList<QStringList> all = readCsvFile(path);
    for (qsizetype i = 1; i < all.size(); ++i)   // without the header
        rows << all[i].mid(1, values);
    return rows;
}

struct Host
{
    explicit Host(const QString &dir) : settings(dir + "/settings.ini")
    {
        dbPath = dir + "/election1.mdb";
        SampleOptions opts;
        opts.voters = kVoters;
        opts.candidates = kCandidates;
        opts.overwrite = true;
        sampleResult = writeSampleDatabase(dbPath, opts, &sampleError);
        window.setBoxText("txtseats", "40");
        window.setBoxText("txtnoofcands", "12");
    }

    void start(const QString &portDevice)
    {
        settings.setValue("Ports", "Com1", portDevice);
        TerminalSession::Options options;
        options.databasePath = dbPath;
        session = std::make_unique<TerminalSession>(std::make_unique<QSerialPortDevice>(), window, box, prompter, clock,
                                                    settings, options);
        session->startUp();
    }

    QString dbPath, sampleError;
    SampleResult sampleResult = SampleResult::Failed;
    SettingsStore settings;
    FakeWindowControls window;
    StringTextBox box;
    ScriptedPrompter prompter;
    FakeClock clock;
    std::unique_ptr<TerminalSession> session;
};

bool runUntilFinished(QProcess &sim, int timeoutMs)
{
    return runUntil([&] { return sim.state() == QProcess::NotRunning; }, timeoutMs);
}

QString failureText(QProcess &sim)
{
    return QString("simulator exit %1 (%2): %3")
        .arg(sim.exitCode())
        .arg(sim.exitStatus() == QProcess::NormalExit ? "normal" : "crashed")
        .arg(QString::fromLocal8Bit(sim.readAllStandardError()));
}

}   // namespace

class TestE2eExchange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loadsList_data();
    void loadsList();
    void farEndVanishesMidRecord();
    void reconnectsWhenTheFarEndReturns();
    void sendAgainLoadsTheNextUnit();
    void demoWaitsForTheHost();
};

void TestE2eExchange::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestE2eExchange::loadsList_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("records");         // -1: the whole table
    QTest::addColumn<int>("rowsPerRecord");   // grid rows per record ("$04" requests)

    for (const QString mode : {"voters", "candidates"}) {
        const QByteArray m = mode.toLatin1();
        QTest::newRow((m + ", whole list").constData()) << mode << QStringList{} << -1 << 1;
        QTest::newRow((m + ", wrong echoes and missing spaces").constData())
            << mode << QStringList{"--wrong-echo", "--drop-last-space"} << 40 << 1;
        QTest::newRow((m + ", one-byte chunks").constData()) << mode << QStringList{"--split-bytes"} << 8 << 1;
        QTest::newRow((m + ", CR LF and backspaces").constData())
            << mode << QStringList{"--crlf", "--backspaces"} << 40 << 1;
        QTest::newRow((m + ", $04 twice").constData()) << mode << QStringList{"--repeat-04"} << 40 << 2;
        QTest::newRow((m + ", record ends at another echo").constData())
            << mode << QStringList{"--end-on-other"} << 40 << 2;
    }
    QTest::newRow("voters, $0C after $0B") << QString("voters") << QStringList{"--0c-after-0b"} << 40 << 1;
    QTest::newRow("voters, every fault at once")
        << QString("voters") << QStringList{"--wrong-echo", "--drop-last-space", "--split-bytes", "--crlf",
                                            "--backspaces", "--repeat-04",       "--0c-after-0b"}
        << 5 << 2;
}

void TestE2eExchange::loadsList()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, faults);
    QFETCH(int, records);
    QFETCH(int, rowsPerRecord);
    const bool voters = mode == "voters";

    QTemporaryDir dir;
    Host host(dir.path());
    QVERIFY2(host.sampleResult == SampleResult::Written, qPrintable(host.sampleError));
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    host.start(pty.slaveName());
    QAbstractItemModel *grid = voters ? host.session->votersGrid() : host.session->candidatesGrid();
    QVERIFY(grid);
    const int rowsBefore = grid->rowCount();

    host.session->chooseExchange(voters ? ExchangeMode::Voters : ExchangeMode::Candidates);
    QVERIFY(host.session->port().portOpen());

    const QString out = dir.filePath("records.json");
    QStringList args{"--device", "-", "--mode", mode, "--out", out, "--timeout", "10"};
    if (records > 0)
        args << "--records" << QString::number(records);
    QProcess sim;
    pty.startOnMaster(sim, QStringLiteral(KT_BOOTHSIM), args + faults);
    QVERIFY(sim.waitForStarted(5000));
    QVERIFY2(runUntilFinished(sim, 240000), "the simulator did not finish");
    QVERIFY2(sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0, qPrintable(failureText(sim)));

    const QList<QStringList> db = tableRows(host.dbPath, voters ? "VotersList" : "CandList");
    QCOMPARE(db.size(), voters ? kVoters : kCandidates);
    QStringList seatsAndCandidates;
    const QList<QStringList> got = simRecords(out, voters ? kVoterCodes : kCandidateCodes, &seatsAndCandidates);
    const int expected = records > 0 ? records : int(db.size());
    QCOMPARE(got.size(), expected);
    for (int r = 0; r < expected; ++r)
        QCOMPARE(got[r], db[r]);
    if (voters)
        QCOMPARE(seatsAndCandidates, QStringList(expected, "40|12"));
    // The grid shows the last rows at its next update.
    QTRY_COMPARE(grid->rowCount() - rowsBefore, expected * rowsPerRecord);

    QString why;
    QVERIFY2(host.prompter.verify(&why), qPrintable(why));
    QVERIFY(host.session->port().portOpen());
}

void TestE2eExchange::farEndVanishesMidRecord()
{
    QTemporaryDir dir;
    Host host(dir.path());
    QVERIFY2(host.sampleResult == SampleResult::Written, qPrintable(host.sampleError));
    auto first = std::make_unique<PtyPair>();
    QVERIFY(first->isValid());
    host.settings.setReconnect(false);   // the operator brings the line back by hand
    host.start(first->slaveName());
    QSignalSpy lost(&host.session->port(), &SerialPort::portLost);
    host.session->chooseExchange(ExchangeMode::Voters);
    QVERIFY(host.session->port().portOpen());

    // The unit loads five voters, asks for three fields of the sixth and is killed there.
    const QString before = dir.filePath("before.csv");
    QProcess sim;
    first->startOnMaster(sim, QStringLiteral(KT_BOOTHSIM),
                         {"--device", "-", "--mode", "voters", "--out", before, "--stall-after", "5"});
    QVERIFY(sim.waitForStarted(5000));
    first->closeMaster();   // the simulator now holds the only master side: its end is the line's end
    QByteArray simErr;
    QVERIFY2(runUntil(
                 [&] {
                     simErr += sim.readAllStandardError();
                     return simErr.contains("stalled");
                 },
                 30000),
             simErr.constData());

    host.prompter.expectMessage(Prompter::Answer::Ok);   // the loss is reported once
    sim.kill();
    QVERIFY(sim.waitForFinished(5000));
    QVERIFY2(runUntil([&] { return !lost.isEmpty(); }, 5000), "the loss was not noticed");
    QVERIFY(!host.session->port().portOpen());
    runUntil([] { return false; }, 500);   // no second report, no spinning loop
    QCOMPARE(lost.size(), 1);
    QString why;
    QVERIFY2(host.prompter.verify(&why), qPrintable(why));

    // A new line; the port toggle reopens; the unit starts the record in hand again.
    PtyPair second;
    QVERIFY(second.isValid());
    host.settings.setValue("Ports", "Com1", second.slaveName());
    host.session->connection().toggle();
    QVERIFY(host.session->port().portOpen());
    const QString after = dir.filePath("after.json");
    QProcess sim2;
    second.startOnMaster(sim2, QStringLiteral(KT_BOOTHSIM), {"--device", "-", "--mode", "voters", "--out", after});
    QVERIFY(sim2.waitForStarted(5000));
    QVERIFY2(runUntilFinished(sim2, 120000), "the simulator did not finish");
    QVERIFY2(sim2.exitStatus() == QProcess::NormalExit && sim2.exitCode() == 0, qPrintable(failureText(sim2)));

    const QList<QStringList> db = tableRows(host.dbPath, "VotersList");
    const QList<QStringList> loadedBefore = simCsvRecords(before, kVoterCodes.size());
    const QList<QStringList> loadedAfter = simRecords(after, kVoterCodes);
    QCOMPARE(loadedBefore.size(), 5);
    QCOMPARE(loadedBefore + loadedAfter, db);   // the sixth voter came whole, after the new line
    QCOMPARE(lost.size(), 1);
    QVERIFY2(host.prompter.verify(&why), qPrintable(why));
}

// The unit's end of the line goes away in the middle of a voter load and comes back on the same
// link (the way a USB adapter comes back under its /dev/serial/by-id name): the host reopens the
// port by itself, with nothing to answer, and the load goes on with the record in hand.
void TestE2eExchange::reconnectsWhenTheFarEndReturns()
{
    QTemporaryDir dir;
    Host host(dir.path());
    QVERIFY2(host.sampleResult == SampleResult::Written, qPrintable(host.sampleError));
    const QString link = dir.filePath("com1");
    const QString before = dir.filePath("before.csv");
    QProcess sim;
    sim.start(QStringLiteral(KT_BOOTHSIM),
              {"--pty-link", link, "--mode", "voters", "--demo", "--stall-after", "5", "--out", before});
    QVERIFY(sim.waitForStarted(5000));
    QVERIFY(runUntil([&] { return QFileInfo::exists(link); }, 5000));
    host.start(link);
    QSignalSpy lost(&host.session->port(), &SerialPort::portLost);
    QSignalSpy reconnected(&host.session->reconnector(), &PortReconnector::reconnected);
    host.session->chooseExchange(ExchangeMode::Voters);
    QVERIFY(host.session->port().portOpen());
    QByteArray simErr;
    QVERIFY2(runUntil(
                 [&] {
                     simErr += sim.readAllStandardError();
                     return simErr.contains("stalled");
                 },
                 60000),
             simErr.constData());

    sim.kill();   // the unit's end vanishes with a record in hand
    QVERIFY(sim.waitForFinished(5000));
    QVERIFY2(runUntil([&] { return !lost.isEmpty(); }, 5000), "the loss was not noticed");
    QVERIFY(!host.session->port().portOpen());
    QVERIFY2(host.window.panelText("Status").endsWith("; waiting for it to come back"),
             qPrintable(host.window.panelText("Status")));
    QVERIFY(!host.window.commandChecked("mnuOpen"));

    const QString after = dir.filePath("after.json");
    QProcess sim2;
    sim2.start(QStringLiteral(KT_BOOTHSIM), {"--pty-link", link, "--mode", "voters", "--demo", "--out", after});
    QVERIFY(sim2.waitForStarted(5000));
    QVERIFY2(runUntil([&] { return !reconnected.isEmpty(); }, 10000), "the port was not reopened");
    QCOMPARE(reconnected.at(0).at(0).toString(), link);
    QVERIFY(host.window.commandChecked("mnuOpen"));
    QVERIFY(host.window.connectedShown());
    QByteArray out;
    QVERIFY2(runUntil(
                 [&] {
                     out += sim2.readAllStandardOutput();
                     return out.contains("Loading finished");
                 },
                 120000),
             out.right(500).constData());
    QCOMPARE(lost.size(), 1);
    QVERIFY(host.session->port().portOpen());
    sim2.closeWriteChannel();   // the unit ends (its line goes with it)
    QVERIFY(runUntilFinished(sim2, 5000));
    QVERIFY2(sim2.exitStatus() == QProcess::NormalExit && sim2.exitCode() == 0, qPrintable(failureText(sim2)));

    const QList<QStringList> db = tableRows(host.dbPath, "VotersList");
    const QList<QStringList> loadedBefore = simCsvRecords(before, kVoterCodes.size());
    const QList<QStringList> loadedAfter = simRecords(after, kVoterCodes);
    QCOMPARE(loadedBefore.size(), 5);
    QCOMPARE(loadedBefore + loadedAfter, db);   // the sixth voter whole, every record right
    QCOMPARE(reconnected.size(), 1);
    QString why;
    QVERIFY2(host.prompter.verify(&why), qPrintable(why));   // nothing was asked
}

// One host, two units one after the other: after the first has the whole list, Send Again from
// the First Record starts the list anew for the second, without a restart.
void TestE2eExchange::sendAgainLoadsTheNextUnit()
{
    QTemporaryDir dir;
    Host host(dir.path());
    QVERIFY2(host.sampleResult == SampleResult::Written, qPrintable(host.sampleError));
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    host.start(pty.slaveName());
    host.session->trigger(Command::Voters);
    QVERIFY(host.session->port().portOpen());
    const QList<QStringList> db = tableRows(host.dbPath, "VotersList");
    QCOMPARE(db.size(), kVoters);

    for (const char *unit : {"first", "second"}) {
        if (QByteArray(unit) == "second")
            host.session->trigger(Command::SendAgain);   // between two records: nothing to ask
        const QString out = dir.filePath(QStringLiteral("%1.json").arg(unit));
        QProcess sim;
        pty.startOnMaster(sim, QStringLiteral(KT_BOOTHSIM), {"--device", "-", "--mode", "voters", "--out", out});
        QVERIFY(sim.waitForStarted(5000));
        QVERIFY2(runUntilFinished(sim, 120000), "the simulator did not finish");
        QVERIFY2(sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0, qPrintable(failureText(sim)));
        QCOMPARE(simRecords(out, kVoterCodes), db);   // every record, ending with "###"
    }
    QTRY_COMPARE(host.session->votersGrid()->rowCount(), 2 * kVoters);
    QString why;
    QVERIFY2(host.prompter.verify(&why), qPrintable(why));
}

// The demo's way: the simulator makes the line itself (a pseudo-terminal behind a link that the
// port number points at) and starts asking before the host has opened its port or chosen a list.
void TestE2eExchange::demoWaitsForTheHost()
{
    QTemporaryDir dir;
    Host host(dir.path());
    QVERIFY2(host.sampleResult == SampleResult::Written, qPrintable(host.sampleError));
    const QString link = dir.filePath("com1");
    QProcess sim;
    sim.start(QStringLiteral(KT_BOOTHSIM), {"--pty-link", link, "--mode", "candidates", "--demo"});
    QVERIFY(sim.waitForStarted(5000));
    QVERIFY(runUntil([&] { return QFileInfo::exists(link); }, 5000));
    host.start(link);
    runUntil([] { return false; }, 2500);   // the unit asks into the void at least once
    QVERIFY(!host.session->port().portOpen());

    host.session->chooseExchange(ExchangeMode::Candidates);
    QVERIFY(host.session->port().portOpen());
    QByteArray out;
    QVERIFY2(runUntil(
                 [&] {
                     out += sim.readAllStandardOutput();
                     return out.contains("Loading finished");
                 },
                 60000),
             out.right(500).constData());
    QVERIFY(out.contains("candidate " + QByteArray::number(kCandidates) + ":"));
    QTRY_VERIFY(host.session->candidatesGrid()->rowCount() >= kCandidates);

    host.session->connection().toggle();   // the operator closes the port, then ends the unit
    QVERIFY(!host.session->port().portOpen());
    sim.closeWriteChannel();   // Enter (end of input)
    QVERIFY(runUntilFinished(sim, 5000));
    QVERIFY2(sim.exitStatus() == QProcess::NormalExit && sim.exitCode() == 0, qPrintable(failureText(sim)));
    QVERIFY(!QFileInfo::exists(link));
    QString why;
    QVERIFY2(host.prompter.verify(&why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestE2eExchange)
#include "tst_e2e_exchange.moc"
