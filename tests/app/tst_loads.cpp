// SPDX-License-Identifier: GPL-3.0-or-later
// Where a load stands and how it ended, loading the next unit, and status texts that clear: the
// session without a window, a unit played line by line on a fake device, time on a fake clock.
#include "app/terminalsession.h"
#include "config/portproperties.h"
#include "exchange/viewupdates.h"
#include "serial/linestatus.h"
#include "serial/serialport.h"
#include "support/electiondbfixture.h"
#include "support/headlesssession.h"
#include "support/scriptedprompter.h"
#include "support/tmpfsmount.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The voter unit's requests in the order it asks them; "$0B" closes the record.
const QStringList kVoterCodes{"$01", "$02", "$03", "$04", "$05", "$06", "$07",
                              "$08", "$09", "$0A", "$0C", "$11", "$12", "$0B"};

QVariantList voter(int serial)
{
    return {7, 3, "Pune", serial, QStringLiteral("Name%1").arg(serial), "", "Rao", "F", 30, "01/02/1996", "A1", "A2"};
}

struct Rig
{
    explicit Rig(int voters = 3)
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= voters; ++i)
            rows << voter(i);
        writeElectionDb(dir.filePath("election1.mdb"), {rows, {}, {}}, &error);
        settings = std::make_unique<SettingsStore>(dir.filePath("settings.ini"));
        settings->setReconnect(false);   // a lost port is told, and brought back by hand
        device = new FakeSerialDevice;
        TerminalSession::Options options;
        options.databasePath = dir.filePath("election1.mdb");
        session = std::make_unique<TerminalSession>(std::unique_ptr<SerialDevice>(device), window, box, prompter, clock,
                                                    *settings, options);
        session->startUp();
        window.setBoxText("txtseats", "40");
        window.setBoxText("txtnoofcands", "12");
    }

    // One line of the unit, a tenth of a second after the last; returns what the host wrote back.
    QByteArray line(const QString &text)
    {
        clock.advance(100);
        ++lines;
        device->clearWritten();
        device->receive(text.toLatin1() + '\r');
        // The reply goes out once the port's notification has been delivered.
        for (int i = 0; i < 100 && device->written().isEmpty(); ++i)
            QCoreApplication::processEvents();
        return device->written();
    }
    // A request and the echo of its reply; returns the acknowledgement.
    QByteArray ask(const QString &code)
    {
        const QByteArray reply = line(code);
        return line(QString::fromLatin1(reply.chopped(1)));
    }
    // The requests from..to (exclusive) of a record, each with its echo; the last acknowledgement.
    QByteArray record(int to = int(kVoterCodes.size()), int from = 0)
    {
        QByteArray ack;
        for (int i = from; i < to; ++i)
            ack = ask(kVoterCodes.at(i));
        return ack;
    }
    void show() { session->viewUpdates().tick(); }

    QTemporaryDir dir;
    QString error;
    std::unique_ptr<SettingsStore> settings;
    FakeWindowControls window;
    StringTextBox box;
    ScriptedPrompter prompter;
    FakeClock clock;
    FakeSerialDevice *device = nullptr;
    std::unique_ptr<TerminalSession> session;
    int lines = 0;
};

}   // namespace

class TestLoads : public QObject
{
    Q_OBJECT
private slots:
    void progressAndOutcome_data();
    void progressAndOutcome();
    void sendAgainFromTheFirstRecord_data();
    void sendAgainFromTheFirstRecord();
    void statusTextsClearWhenNoLongerTrue();
    void failedPortChangeShowsThePortClosed();
    void newSettingsShowAtOnce();
    void readOnlyDatabaseSaysWhatWorks();
};

void TestLoads::progressAndOutcome_data()
{
    QTest::addColumn<QString>("end");   // "full", "close" or "lost"
    QTest::addColumn<QString>("outcome");
    QTest::newRow("full load") << "full"
                               << "Voter list sent: 3 records in %1 s";
    QTest::newRow("port closed mid-load") << "close"
                                          << "Voter list stopped at record 2 of 3 after %1 s: the port was closed";
    QTest::newRow("far end lost") << "lost"
                                  << "Voter list stopped at record 2 of 3 after %1 s: the port was disconnected";
}

void TestLoads::progressAndOutcome()
{
    QFETCH(QString, end);
    QFETCH(QString, outcome);
    Rig rig;
    QVERIFY2(rig.error.isEmpty(), qPrintable(rig.error));
    rig.show();
    QCOMPARE(rig.window.dataControlText("dtcVoter"), QStringLiteral("Voter 1"));
    rig.session->trigger(Command::Voters);   // the table is counted as its list is chosen
    QVERIFY(rig.session->port().portOpen());
    rig.show();
    QCOMPARE(rig.window.dataControlText("dtcVoter"), QStringLiteral("Voter 1 of 3"));

    QCOMPARE(rig.record(), QByteArray("$OK\r$$$"));
    rig.record(3);   // record 2 half sent
    rig.show();
    QCOMPARE(rig.window.panelText("Progress"), QStringLiteral("Voters: record 2 of 3"));
    QCOMPARE(rig.window.progressValue(), 1);
    QCOMPARE(rig.window.progressMaximum(), 3);
    QCOMPARE(rig.window.dataControlText("dtcVoter"), QStringLiteral("Voter 2 of 3"));

    if (end == QLatin1String("full")) {
        QCOMPARE(rig.record(int(kVoterCodes.size()), 3), QByteArray("$OK\r$$$"));
        QCOMPARE(rig.record(), QByteArray("$OK\r###"));
    } else if (end == QLatin1String("close")) {
        rig.session->trigger(Command::PortOpen);
    } else {
        rig.prompter.expectMessage(Prompter::Answer::Ok);   // the loss is told
        rig.device->simulateLoss();
    }
    rig.show();
    // From the first request to the end: every line a tenth of a second apart.
    const QString seconds = QString::number((rig.lines - 1) / 10.0, 'f', 1);
    QCOMPARE(rig.window.panelText("Progress"), outcome.arg(seconds));
    QCOMPARE(rig.window.progressMaximum(), 0);
    QCOMPARE(rig.window.dataControlText("dtcVoter"),
             end == QLatin1String("full") ? QStringLiteral("Voters: end of 3") : QStringLiteral("Voter 2 of 3"));
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

void TestLoads::sendAgainFromTheFirstRecord_data()
{
    // A record half sent: the operator is asked first; Cancel leaves the record in hand.
    QTest::addColumn<int>("requestsOfRecord2");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("movedBack");
    QTest::newRow("between records") << 0 << -1 << true;
    QTest::newRow("mid-record, OK") << 5 << int(Prompter::Answer::Ok) << true;
    QTest::newRow("mid-record, Cancel") << 5 << int(Prompter::Answer::Cancel) << false;
}

void TestLoads::sendAgainFromTheFirstRecord()
{
    QFETCH(int, requestsOfRecord2);
    QFETCH(int, answer);
    QFETCH(bool, movedBack);
    Rig rig;
    QVERIFY(!rig.window.commandEnabled("mnuSendAgain") || rig.session->exchangeMode() == ExchangeMode::None);
    rig.session->trigger(Command::Voters);
    QVERIFY(rig.window.commandEnabled("mnuSendAgain"));
    rig.record();
    rig.record(requestsOfRecord2);
    if (answer >= 0)
        rig.prompter.expectMessage(Prompter::Answer(answer));
    rig.session->trigger(Command::SendAgain);
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    if (answer >= 0)
        QVERIFY(rig.prompter.messages().constFirst().text.contains(QStringLiteral("Voter 2 of 3 is being sent")));

    // The next "$04" answers from the first record again, or from the one in hand.
    const int serial = movedBack ? 1 : 2;
    QCOMPARE(rig.line("$04"), QStringLiteral("$%1   \r").arg(serial).toLatin1());
    rig.line(QStringLiteral("$%1   ").arg(serial));
    if (movedBack) {
        // A "$0B" pending before the command does not end the first record.
        QCOMPARE(rig.session->echoState().recordEndCode, QString());
        rig.show();
        QCOMPARE(rig.window.dataControlText("dtcVoter"), QStringLiteral("Voter 1 of 3"));
        QCOMPARE(rig.record(), QByteArray("$OK\r$$$"));
        QCOMPARE(rig.record(), QByteArray("$OK\r$$$"));
        QCOMPARE(rig.record(), QByteArray("$OK\r###"));
    }
}

void TestLoads::statusTextsClearWhenNoLongerTrue()
{
    Rig rig(1);
    rig.session->trigger(Command::Voters);
    QCOMPARE(rig.record(), QByteArray("$OK\r###"));
    rig.show();
    QVERIFY(rig.window.panelText("Progress").startsWith(QStringLiteral("Voter list sent: 1 records")));

    // The next command replaces the result of the one before.
    const QString text = rig.dir.filePath("three.txt");
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
    file.close();
    rig.prompter.expectFile(text);
    rig.session->trigger(Command::SendText);
    QCOMPARE(rig.window.panelText("Progress"), QString());
    QVERIFY2(rig.window.panelText("Status").startsWith(QStringLiteral("Status: Sent 3 bytes")),
             qPrintable(rig.window.panelText("Status")));
    rig.prompter.expectInput(QString());   // InputLen, cancelled
    rig.session->trigger(Command::InputLen);
    QCOMPARE(rig.window.panelText("Status"), QStringLiteral("Status: "));

    // A lost port stays told through other commands, and goes when the port is open again.
    rig.prompter.expectMessage(Prompter::Answer::Ok);
    rig.device->simulateLoss(QStringLiteral("The port /dev/fake was disconnected"));
    const QString lost = QStringLiteral("Status: The port /dev/fake was disconnected");
    QCOMPARE(rig.window.panelText("Status"), lost);
    rig.prompter.expectInput(QString());
    rig.session->trigger(Command::InputLen);
    QCOMPARE(rig.window.panelText("Status"), lost);
    rig.session->trigger(Command::PortOpen);
    QVERIFY(rig.session->port().portOpen());
    QCOMPARE(rig.window.panelText("Status"), QStringLiteral("Status: "));
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
}

namespace {

// The properties dialog answered with a choice: another port number.
class ChoosingEditor : public PortPropertiesCommand::Editor
{
public:
    void edit(const PortProperties &shown, const std::function<bool(const PortProperties &)> &ok) override
    {
        PortProperties choice = shown;
        choice.commPort = 2;
        ok(choice);   // fails; the dialog would stay open, and the operator then cancels it
    }
};

}   // namespace

void TestLoads::failedPortChangeShowsThePortClosed()
{
    QTemporaryDir dir;
    ChoosingEditor editor;
    HeadlessSession h(dir.filePath("settings.ini"));
    h.options.databasePath = dir.filePath("none.mdb");
    h.options.propertiesEditor = &editor;
    h.prompter.expectMessage(Prompter::Answer::Ok);   // no database
    TerminalSession &session = h.start();
    QVERIFY(h.prompter.messages().constFirst().text.contains(QStringLiteral("kt-make-sample-db")));
    QVERIFY(h.prompter.messages().constFirst().text.contains(dir.filePath("none.mdb")));
    session.trigger(Command::PortOpen);
    QVERIFY(h.window.connectedShown());

    h.device->setOpenError(QStringLiteral("No such device"));
    h.prompter.expectMessage(Prompter::Answer::Ok);   // the failed reopening
    session.trigger(Command::Properties);
    QVERIFY(!session.port().portOpen());
    QVERIFY(!h.window.commandChecked("mnuOpen"));
    QVERIFY(!h.window.connectedShown());
    QVERIFY(!h.window.commandEnabled("mnuHangUp"));
    QCOMPARE(h.window.panelText("Settings"), QStringLiteral("Settings: "));
    QCOMPARE(h.window.panelText("ConnectTime"), QString());
    QVERIFY(!h.window.timerEnabled("Timer1"));
    QString why;
    QVERIFY2(h.prompter.verify(&why), qPrintable(why));
}

namespace {

// The operator changes the speed and presses OK.
class SpeedEditor : public PortPropertiesCommand::Editor
{
public:
    void edit(const PortProperties &shown, const std::function<bool(const PortProperties &)> &ok) override
    {
        PortProperties choice = shown;
        choice.settings = QStringLiteral("19200,e,7,1");
        ok(choice);
    }
};

}   // namespace

// Settings applied to the open port show in the status bar at once, not at the next opening.
void TestLoads::newSettingsShowAtOnce()
{
    QTemporaryDir dir;
    SpeedEditor editor;
    HeadlessSession h(dir.filePath("settings.ini"));
    QVERIFY(writeElectionDb(dir.filePath("election1.mdb"), {}));
    h.options.databasePath = dir.filePath("election1.mdb");
    h.options.propertiesEditor = &editor;
    TerminalSession &session = h.start();
    session.trigger(Command::PortOpen);
    QCOMPARE(h.window.panelText("Settings"), QStringLiteral("Settings: 9600,n,8,1"));
    session.trigger(Command::Properties);
    QVERIFY(session.port().portOpen());
    QCOMPARE(h.window.panelText("Settings"), QStringLiteral("Settings: 19200,e,7,1"));
    QVERIFY(session.lineStatus().deviceText().contains(QStringLiteral("19200 7E1")));
    QString why;
    QVERIFY2(h.prompter.verify(&why), qPrintable(why));
}

// A database on a read-only file system: the message says that the lists load and where the
// results stop, not that nothing works.
void TestLoads::readOnlyDatabaseSaysWhatWorks()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("ro");
    QVERIFY(QDir().mkpath(folder));
    TmpfsMount mount;
    if (!mount.mount(folder, 4 << 20))
        QSKIP(qPrintable(mount.errorString()));
    QVERIFY(writeElectionDb(folder + "/election1.mdb", {{voter(1)}, {}, {}}));
    QVERIFY2(mount.remountReadOnly(), qPrintable(mount.errorString()));
    HeadlessSession h(dir.filePath("settings.ini"));
    h.options.databasePath = folder + "/election1.mdb";
    h.prompter.expectMessage(Prompter::Answer::Ok);
    h.start();
    const QString text = h.prompter.messages().value(0).text;
    QVERIFY2(text.contains(QStringLiteral("can be read but not written")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("The voter and candidate lists load as usual")));
    QVERIFY(!text.contains(QStringLiteral("cannot be used")));
    QString why;
    QVERIFY2(h.prompter.verify(&why), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestLoads)
#include "tst_loads.moc"
