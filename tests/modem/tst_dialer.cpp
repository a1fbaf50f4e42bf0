// SPDX-License-Identifier: GPL-3.0-or-later
// Dialling and hanging up, end to end: the port is a real SerialPort on the slave side of a
// pseudo-terminal, the test reads what arrives on the master side.
#include "app/portconnection.h"
#include "config/settingsstore.h"
#include "modem/dialer.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/fakeclock.h"
#include "support/fakeserialdevice.h"
#include "support/fakewindowcontrols.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

struct Rig
{
    // With no device given, the port opens the slave side of the pseudo-terminal. A test that
    // needs the opening to fail passes a path of its own. The lambda returns this one name
    // whatever port number it is asked for.
    explicit Rig(const QString &device = {})
    {
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("kt.ini")));
        const QString name = device.isEmpty() ? pty.slaveName() : device;
        port = std::make_unique<SerialPort>(std::make_unique<QSerialPortDevice>(), [name](int) { return name; });
        connection = std::make_unique<PortConnection>(*port, window, prompter, clock);
        dialer = std::make_unique<Dialer>(*port, window, prompter, *connection, *settings);
        // The window as it starts: hang-up disabled, nothing checked.
        window.setCommandEnabled(QStringLiteral("mnuHangUp"), false);
        window.setCommandEnabled(QStringLiteral("HangUpPhone"), false);
        window.setCommandEnabled(QStringLiteral("mnuSendText"), false);
        window.setCommandEnabled(QStringLiteral("TransmitTextFile"), false);
    }
    void setDefaultNumber(const QString &number)
    {
        settings->setValue(QLatin1String(Dialer::NumberSection), QLatin1String(Dialer::NumberKey), number);
    }
    // Everything the far end gets, up to the bytes expected, then proof that nothing follows.
    QByteArray farEnd(qint64 expected)
    {
        QByteArray got = pty.readMaster(3000, expected);
        // Surplus bytes are appended, not dropped, so the caller's comparison with the expected
        // text fails when anything extra was sent. The price is up to 150 ms of waiting on a quiet
        // line.
        got += pty.readMaster(150);
        return got;
    }

    // The order of the members matters, because they are destroyed from the last to the first: the
    // dialer goes before the connection, port and settings it was built on, and the port closes
    // while the pseudo-terminal and the fakes still exist.
    PtyPair pty;
    QTemporaryDir dir;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    FakeClock clock;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<SerialPort> port;
    std::unique_ptr<PortConnection> connection;
    std::unique_ptr<Dialer> dialer;
};

}   // namespace

class TestDialer : public QObject
{
    Q_OBJECT
private slots:
    void dial_data();
    void dial();
    void dialStops_data();
    void dialStops();
    void promptProposesDefaultAgain();
    void hangUp_data();
    void hangUp();
    void hangUpLetsAthLeaveFirst_data();
    void hangUpLetsAthLeaveFirst();
};

void TestDialer::dial_data()
{
    QTest::addColumn<bool>("openBefore");
    QTest::addColumn<QString>("storedDefault");
    QTest::addColumn<QString>("number");
    QTest::newRow("port closed, no default") << false << QString() << QStringLiteral("5551234");
    // The space in the number is deliberate: it has to reach the line unchanged, as "ATDT0800 123"
    // CR LF.
    QTest::newRow("port open, default taken") << true << QStringLiteral("0800 123") << QStringLiteral("0800 123");
}

void TestDialer::dial()
{
    QFETCH(bool, openBefore);
    QFETCH(QString, storedDefault);
    QFETCH(QString, number);
    Rig rig;
    QVERIFY2(rig.pty.isValid(), qPrintable(rig.pty.errorString()));
    rig.setDefaultNumber(storedDefault);
    // Opened on the port itself, not through PortConnection, so the window still shows its
    // starting state. The checks of mnuOpen and the Settings panel at the end depend on that.
    if (openBefore)
        rig.port->setPortOpen(true);
    // Moves the clock away from the time at which the rig was built and the port perhaps opened.
    // The check of connectStart() below then accepts only a start taken during dial().
    rig.clock.advance(5000);

    rig.prompter.expectInput(number);
    rig.dialer->dial();

    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    const auto asked = rig.prompter.asked().constFirst();
    QCOMPARE(asked.text, QStringLiteral("Enter Phone Number:"));
    QCOMPARE(asked.title, QStringLiteral("Dial Number"));
    QCOMPARE(asked.defaultText, storedDefault);
    QCOMPARE(rig.dialer->phoneNumber(), number);

    // The expected text also sets how much to read: for 5551234 it is 4 + 7 + 2 = 13 bytes, CR LF
    // included.
    const QByteArray expected = "ATDT" + number.toLatin1() + "\r\n";
    QCOMPARE(rig.farEnd(expected.size()), expected);

    QVERIFY(rig.port->portOpen());
    QVERIFY(rig.window.commandEnabled(QStringLiteral("mnuHangUp")));
    QVERIFY(rig.window.commandEnabled(QStringLiteral("HangUpPhone")));
    QVERIFY(rig.window.timerEnabled(QStringLiteral("Timer1")));
    QCOMPARE(rig.connection->connectStart(), rig.clock.now());
    // Opening through the toggle brings the window into line; an open port is left alone.
    QCOMPARE(rig.window.commandChecked(QStringLiteral("mnuOpen")), !openBefore);
    // Filled only when dial() had to open the port: empty in the row with openBefore true, some
    // text in the other.
    QCOMPARE(rig.window.panelText(QStringLiteral("Settings")).isEmpty(), openBefore);
}

void TestDialer::dialStops_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("warnings");
    // A null number stands for a cancelled prompt, and the null device selects the
    // pseudo-terminal. The port could therefore be opened here, and must stay closed because no
    // number was given.
    QTest::newRow("prompt cancelled") << QString() << QString() << 0;
    QTest::newRow("port does not open") << QStringLiteral("5551234") << QStringLiteral("/dev/kt-no-such-port") << 1;
}

void TestDialer::dialStops()
{
    QFETCH(QString, number);
    QFETCH(QString, device);
    QFETCH(int, warnings);
    Rig rig(device);
    rig.prompter.expectInput(number);
    if (warnings)
        rig.prompter.expectMessage(Prompter::Answer::Ok);
    rig.dialer->dial();

    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    QCOMPARE(rig.prompter.messages().size(), warnings);
    QVERIFY(!rig.port->portOpen());
    QVERIFY(!rig.window.commandEnabled(QStringLiteral("mnuHangUp")));
    QVERIFY(!rig.window.commandEnabled(QStringLiteral("HangUpPhone")));
    QVERIFY(!rig.window.timerEnabled(QStringLiteral("Timer1")));
    // Checked on the pseudo-terminal in both rows, so a cancelled prompt must not leave even the
    // start of a dial command on the line.
    QCOMPARE(rig.pty.readMaster(150), QByteArray());
}

void TestDialer::promptProposesDefaultAgain()
{
    Rig rig;
    rig.setDefaultNumber(QStringLiteral("0800"));
    rig.prompter.expectInput(QStringLiteral("5551234"));
    rig.dialer->dial();
    // 4 + 7 + 2 = 13 bytes. Reading them here also empties the line, so the last check of this
    // test sees only what the second dial() sends.
    QCOMPARE(rig.farEnd(13), QByteArray("ATDT5551234\r\n"));

    rig.prompter.expectInput(QString());
    rig.dialer->dial();
    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    QCOMPARE(rig.prompter.asked().size(), 2);
    // The first call was answered with 5551234, yet the second prompt has to propose the stored
    // 0800: a number typed once does not replace the default.
    QCOMPARE(rig.prompter.asked().at(1).defaultText, QStringLiteral("0800"));
    QCOMPARE(rig.pty.readMaster(150), QByteArray());
}

void TestDialer::hangUp_data()
{
    QTest::addColumn<bool>("dialled");
    QTest::addColumn<bool>("dtrBefore");
    // DTR differs between the rows because hangUp() must leave it as it found it. With one value
    // in both, code that simply set that value would pass too.
    QTest::newRow("after dialling") << true << true;
    QTest::newRow("port already closed") << false << false;
}

void TestDialer::hangUp()
{
    QFETCH(bool, dialled);
    QFETCH(bool, dtrBefore);
    Rig rig;
    rig.port->setDtrEnable(dtrBefore);
    // The first row gets its window state from a real dial(). The second sets every control and
    // panel checked below to something other than the expected result, so no check passes merely
    // because hangUp() left a value alone.
    if (dialled) {
        rig.prompter.expectInput(QStringLiteral("42"));
        rig.dialer->dial();
        // 4 + 2 + 2 = 8 bytes, taken off the line now so that the later read finds "ATH" alone.
        QCOMPARE(rig.farEnd(8), QByteArray("ATDT42\r\n"));
    } else {
        // Whatever the window showed before, hang-up returns it to the port-closed state.
        rig.window.setCommandEnabled(QStringLiteral("mnuSendText"), true);
        rig.window.setCommandEnabled(QStringLiteral("TransmitTextFile"), true);
        rig.window.setCommandEnabled(QStringLiteral("mnuHangUp"), true);
        rig.window.setCommandEnabled(QStringLiteral("HangUpPhone"), true);
        rig.window.setCommandEnabled(QStringLiteral("mnuDial"), false);
        rig.window.setCommandEnabled(QStringLiteral("DialPhoneNumber"), false);
        rig.window.setCommandChecked(QStringLiteral("mnuOpen"), true);
        rig.window.showConnected(true);
        rig.window.setTimerEnabled(QStringLiteral("Timer1"), true);
        rig.window.setPanelText(QStringLiteral("ConnectTime"), QStringLiteral("00:00:07 "));
        rig.window.setPanelText(QStringLiteral("Settings"), QStringLiteral("Settings: 9600,n,8,1"));
        // The write to a closed port fails: one warning, and the reset still runs.
        rig.prompter.expectMessage(Prompter::Answer::Ok);
    }
    rig.window.setPanelText(QStringLiteral("Status"), QStringLiteral("Status: Ring"));

    rig.dialer->hangUp();

    QString why;
    QVERIFY2(rig.prompter.verify(&why), qPrintable(why));
    const auto messages = rig.prompter.messages();
    QCOMPARE(messages.size(), dialled ? 0 : 1);
    if (!dialled) {
        QCOMPARE(messages.first().icon, Prompter::Icon::Warning);
        QCOMPARE(messages.first().buttons, Prompter::Buttons::Ok);
        QVERIFY(!messages.first().text.isEmpty());
    }
    // Three bytes and no more: farEnd() would also pick up a CR or LF after "ATH", and the
    // comparison would fail. In the other row the port was never open, so there is nothing to
    // read.
    if (dialled)
        QCOMPARE(rig.farEnd(3), QByteArray("ATH"));

    QVERIFY(!rig.port->portOpen());
    QCOMPARE(rig.port->dtrEnable(), dtrBefore);
    const FakeWindowControls &w = rig.window;
    QVERIFY(!w.commandEnabled(QStringLiteral("mnuSendText")));
    QVERIFY(!w.commandEnabled(QStringLiteral("TransmitTextFile")));
    QVERIFY(!w.commandEnabled(QStringLiteral("mnuHangUp")));
    QVERIFY(!w.commandEnabled(QStringLiteral("HangUpPhone")));
    QVERIFY(w.commandEnabled(QStringLiteral("mnuDial")));
    QVERIFY(w.commandEnabled(QStringLiteral("DialPhoneNumber")));
    QVERIFY(!w.commandChecked(QStringLiteral("mnuOpen")));
    QVERIFY(!w.connectedShown());
    QVERIFY(!w.timerEnabled(QStringLiteral("Timer1")));
    // This panel ends up wholly empty, while Settings and Status keep their label with the
    // trailing space.
    QCOMPARE(w.panelText(QStringLiteral("ConnectTime")), QString());
    QCOMPARE(w.panelText(QStringLiteral("Settings")), QStringLiteral("Settings: "));
    QCOMPARE(w.panelText(QStringLiteral("Status")), QStringLiteral("Status: "));
}

void TestDialer::hangUpLetsAthLeaveFirst_data()
{
    QTest::addColumn<bool>("leaves");
    QTest::newRow("ATH leaves after a while") << true;
    QTest::newRow("ATH held by flow control") << false;
}

void TestDialer::hangUpLetsAthLeaveFirst()
{
    // The port cannot hand "ATH" to the driver at once: DTR and the close wait for it to leave,
    // or for a second at most, while the window runs.
    QFETCH(bool, leaves);
    // The SerialPort takes ownership through the unique_ptr below. This plain pointer only steers
    // the fake, is never deleted here, and is valid only as long as port lives.
    auto *device = new FakeSerialDevice;
    SerialPort port(std::unique_ptr<SerialDevice>(device), [](int) { return QStringLiteral("/dev/fake"); });
    FakeWindowControls window;
    ScriptedPrompter prompter;
    FakeClock clock;
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("kt.ini")));
    PortConnection connection(port, window, prompter, clock);
    Dialer dialer(port, window, prompter, connection, settings);
    port.setPortOpen(true);
    // Blocked only after the opening, so that "ATH" is what gets stuck.
    device->setBlocked(true);
    dialer.hangUp();
    QVERIFY(port.portOpen());   // not yet: "ATH" is still in the port
    QCOMPARE(device->written(), QByteArray("ATH"));
    if (leaves) {
        // The timer can fire only when events are processed, which happens in QTRY_VERIFY below.
        // By then hangUp() has returned, so the close has to come from the event loop and not from
        // the call itself.
        QTimer::singleShot(100, [&] { device->setBlocked(false); });
    } else {
        // In this row the device stays blocked to the end, so the close awaited below can only
        // come from the time limit. Half of HandOverMs is well inside it, and the port must still
        // be open.
        QTest::qWait(Dialer::HandOverMs / 2);
        QVERIFY(port.portOpen());   // still given its time
    }
    // QTRY_VERIFY keeps trying for five seconds by default, enough for the 100 ms release as well
    // as for the one-second limit.
    QTRY_VERIFY(!port.portOpen());
    QVERIFY(!window.commandEnabled(QStringLiteral("mnuHangUp")));
    QCOMPARE(window.panelText(QStringLiteral("Status")), QStringLiteral("Status: "));
    QString why;
    QVERIFY2(prompter.verify(&why), qPrintable(why));
}

// No widget is created here, the window being a fake, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestDialer)
#include "tst_dialer.moc"
