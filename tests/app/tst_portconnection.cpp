// SPDX-License-Identifier: GPL-3.0-or-later
// The port toggle and the connection clock.
#include "app/portconnection.h"
#include "serial/serialport.h"
#include "support/fakeclock.h"
#include "support/fakeserialdevice.h"
#include "support/fakewindowcontrols.h"
#include "support/scriptedprompter.h"

#include <QtTest>

// Checks PortConnection against a fake serial device, window, prompter and clock. Each test that
// needs a connection builds its own ToggleRig, so no state passes between tests. toggle() drives
// the port, and its effects are read back from the fake window's commands, panels and timer. The
// clock tests open the port where a start time is needed, move the fake clock and call clockTick()
// directly, so nothing waits in real time. The _data slots supply the rows for the test slots of
// the same name.
struct ToggleRig
{
    // Members are initialised in declaration order: device must come before port, which wraps the
    // pointer, and connection must come last because it is given the other members.
    ToggleRig()
        : device(new FakeSerialDevice),
          port(std::unique_ptr<SerialDevice>(device), [](int) { return QStringLiteral("/dev/fake"); }),
          connection(port, window, prompter, clock)
    {}
    // Not owned here: the unique_ptr handed to port takes ownership, so this pointer must not be
    // deleted.
    FakeSerialDevice *device;
    SerialPort port;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    FakeClock clock;
    PortConnection connection;
};

class TestPortConnection : public QObject
{
    Q_OBJECT
private slots:
    void toggleTwiceOpensAndCloses();
    void openFailureShowsErrorAndAppliesClosed();
    void formatElapsed_data();
    void formatElapsed();
    void clockShowsTimeOfDayBeforeFirstStart();
    void clockCountsFromOpening();
    void clockTickNearAWholeSecond_data();
    void clockTickNearAWholeSecond();
};

void TestPortConnection::toggleTwiceOpensAndCloses()
{
    ToggleRig rig;
    // Stale text, so that the empty panel checked after the second toggle proves it was cleared.
    rig.window.setPanelText("ConnectTime", "12:00:00 ");
    rig.connection.toggle();
    QVERIFY(rig.port.portOpen());
    QVERIFY(rig.window.commandChecked("mnuOpen"));
    for (const char *name :
         {"mnuSendText", "TransmitTextFile", "mnuHangUp", "HangUpPhone", "mnuDial", "DialPhoneNumber"})
        QVERIFY2(rig.window.commandEnabled(name), name);
    QVERIFY(rig.window.connectedShown());
    QCOMPARE(rig.window.panelText("Settings"), QStringLiteral("Settings: 9600,n,8,1"));
    QVERIFY(rig.window.timerEnabled("Timer1"));

    rig.connection.toggle();
    QVERIFY(!rig.port.portOpen());
    QVERIFY(!rig.window.commandChecked("mnuOpen"));
    for (const char *name : {"mnuSendText", "TransmitTextFile", "mnuHangUp", "HangUpPhone"})
        QVERIFY2(!rig.window.commandEnabled(name), name);
    // Unlike the four commands above, mnuDial stays enabled while the port is closed.
    QVERIFY(rig.window.commandEnabled("mnuDial"));
    QVERIFY(!rig.window.connectedShown());
    QCOMPARE(rig.window.panelText("Settings"), QStringLiteral("Settings: "));
    QCOMPARE(rig.window.panelText("ConnectTime"), QString());
    QVERIFY(!rig.window.timerEnabled("Timer1"));
    QVERIFY(rig.prompter.asked().isEmpty());
}

void TestPortConnection::openFailureShowsErrorAndAppliesClosed()
{
    ToggleRig rig;
    rig.device->setOpenError(QStringLiteral("No such file or directory"));
    // The running timer and old text give the failed opening something to undo; on a fresh rig the
    // checks below could pass without any work done.
    rig.window.setTimerEnabled("Timer1", true);
    rig.window.setPanelText("ConnectTime", "12:00:00 ");
    // Scripted before toggle(), since the message is raised during that call.
    rig.prompter.expectMessage(Prompter::Answer::Ok);
    rig.connection.toggle();
    QVERIFY(!rig.port.portOpen());
    const auto asked = rig.prompter.messages();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].text.contains("No such file or directory"), qPrintable(asked[0].text));
    QCOMPARE(int(asked[0].icon), int(Prompter::Icon::Warning));
    QCOMPARE(asked[0].title, QStringLiteral("Kestrun Terminal"));
    QCOMPARE(rig.window.panelText("ConnectTime"), QString());
    QVERIFY(!rig.window.timerEnabled("Timer1"));
    QVERIFY(!rig.window.commandChecked("mnuOpen"));
}

void TestPortConnection::formatElapsed_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00:00";
    // A part second is dropped here: 59999 ms gives 59 s, whereas clockTick() shows a full minute
    // at 59950 ms.
    QTest::newRow("59 s") << qint64(59999) << "00:00:59";
    QTest::newRow("1 h 2 m 3 s") << qint64((3600 + 120 + 3) * 1000) << "01:02:03";
    QTest::newRow("23:59:59") << qint64((86400 - 1) * 1000) << "23:59:59";
    // 90,000,000 ms less one day of 86,400,000 leaves 3,600,000, so the hours wrap at 24.
    QTest::newRow("25 hours shows one hour") << qint64(25LL * 3600 * 1000) << "01:00:00";
}

void TestPortConnection::formatElapsed()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(PortConnection::formatElapsed(ms), text);
}

void TestPortConnection::clockShowsTimeOfDayBeforeFirstStart()
{
    ToggleRig rig;
    rig.clock.setNow(QDateTime(QDate(2026, 3, 4), QTime(14, 5, 6)));
    rig.connection.clockTick();
    // The panel text ends in a space, which formatElapsed() does not add.
    QCOMPARE(rig.window.panelText("ConnectTime"), QStringLiteral("14:05:06 "));
}

void TestPortConnection::clockCountsFromOpening()
{
    ToggleRig rig;
    rig.connection.toggle();
    rig.clock.advance(25LL * 3600 * 1000);
    rig.connection.clockTick();
    QCOMPARE(rig.window.panelText("ConnectTime"), QStringLiteral("01:00:00 "));
}

void TestPortConnection::clockTickNearAWholeSecond_data()
{
    // A tick due at a whole second that comes a little early or late shows that second.
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // 38 ms short of the second; plain truncation would show 00:00:00.
    QTest::newRow("just before 1 s") << qint64(962) << "00:00:01 ";
    QTest::newRow("just after 1 s") << qint64(1004) << "00:00:01 ";
    QTest::newRow("just before 2 s") << qint64(1998) << "00:00:02 ";
    QTest::newRow("just before a minute") << qint64(59950) << "00:01:00 ";
    QTest::newRow("just after a minute") << qint64(60030) << "00:01:00 ";
    // 86,399,980 ms counts as the full day and so wraps to zero, not 23:59:59.
    QTest::newRow("just before a day") << qint64(86400LL * 1000 - 20) << "00:00:00 ";
}

void TestPortConnection::clockTickNearAWholeSecond()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    ToggleRig rig;
    // Opening comes before the advance, as the elapsed time counts from it.
    rig.connection.toggle();
    rig.clock.advance(ms);
    rig.connection.clockTick();
    QCOMPARE(rig.window.panelText("ConnectTime"), text);
}

// Runs without a GUI application object, so nothing used here may create a widget.
QTEST_GUILESS_MAIN(TestPortConnection)
#include "tst_portconnection.moc"
