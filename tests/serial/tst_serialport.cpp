// SPDX-License-Identifier: GPL-3.0-or-later
// SerialPort over the fake device: property rules, settings text, and the notification queue.
#include "common/errors.h"
#include "serial/serialport.h"
#include "support/errorof.h"
#include "support/eventwait.h"
#include "support/fakeserialdevice.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Drives a real SerialPort against a fake device, so bytes, modem pins, line counters and refusals
// are produced on demand and no hardware is needed. Tests build their own Rig, act on the port
// through its public methods and on the device through the fake, then compare what each side
// shows. Device input becomes an event code only after the event loop has run, so the tests wait
// with QTRY_COMPARE or qWait before they look at events. Checks made without such a wait show that
// something happens directly in the call, or has not happened yet.
const QString kNotOpen = QStringLiteral("Operation valid only when the port is open");

// A port on a fake device; records the resolver calls and every delivered event code.
struct Rig
{
    QList<int> resolved;
    // The unique_ptr handed to the port owns this object. The raw pointer is kept just to steer
    // the fake, so it must not be deleted here or used once the port is gone.
    FakeSerialDevice *dev = new FakeSerialDevice;
    // The resolver turns a port number into a device name, so port 4 becomes "/dev/fake4". Tests
    // rely on that pattern when they check error texts and opened names.
    SerialPort port{std::unique_ptr<SerialDevice>(dev), [this](int n) {
                        resolved << n;
                        return QStringLiteral("/dev/fake%1").arg(n);
                    }};
    QList<int> events;

    Rig()
    {
        // This connection is made before any handler a test adds. Qt calls direct slots in
        // connection order, so the code is already recorded when the test's own handler runs.
        QObject::connect(&port, &SerialPort::onComm, &port, [this](int event) { events << event; });
    }
    void open() { port.setPortOpen(true); }
};

}   // namespace

// Qt Test runs the private slots in declaration order. A slot ending in _data is not a test of its
// own: it fills the table for the slot of the same name, which then runs once per row with a fresh
// Rig.
class TestSerialPort : public QObject
{
    Q_OBJECT

private slots:
    void initialValues();
    void settingsText_data();
    void settingsText();
    void settingsAppliedWhileOpen();
    void commPortRules();
    void openAndClose();
    void handshaking_data();
    void handshaking();
    void propertyRanges_data();
    void propertyRanges();
    void closedPortRefuses();
    void dtr();
    void receiveIsQueuedNotRunInline();
    void noNotificationInsideAHandlerOrWhileHeld();
    void outputStalledText_data();
    void outputStalledText();
    void outputStalledAndResumed();
    void inputLenLeavesDataAndRenotifies();
    void idleHandlerIsNotNotifiedForever();
    void receiveThreshold();
    void sendThreshold();
    void lineStateEvents_data();
    void lineStateEvents();
    void noPinsNoEvents();
    void lossClosesOnce();
    void trafficAndCounts();
    void lineStateReadings();
};

// Other tests build on these defaults without setting them. Receive tests need RThreshold 1 to be
// told of a single byte, and the first part of sendThreshold needs SThreshold 0.
void TestSerialPort::initialValues()
{
    Rig r;
    QCOMPARE(r.port.commPort(), 1);
    QVERIFY(!r.port.portOpen());
    QCOMPARE(r.port.settings(), QStringLiteral("9600,n,8,1"));
    QCOMPARE(r.port.handshaking(), 0);
    QCOMPARE(r.port.inputLen(), 0);
    QCOMPARE(r.port.rThreshold(), 1);
    QCOMPARE(r.port.sThreshold(), 0);
    QCOMPARE(r.port.parityReplace(), QStringLiteral("?"));
    QVERIFY(r.port.dtrEnable());
    QCOMPARE(r.port.outBufferSize(), 4096);
}

void TestSerialPort::settingsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");   // empty: rejected, naming the field
    // For a rejected row this is text the error message must contain; accepted rows leave it empty
    // and it is not looked at.
    QTest::addColumn<QString>("field");

    QTest::newRow("plain") << "9600,n,8,1"
                           << "9600,n,8,1"
                           << "";
    // Parity letters are taken in either case but reported in lower case, so "19200,E,7,2" reads
    // back as "19200,e,7,2".
    QTest::newRow("upper-case even, 7, 2") << "19200,E,7,2"
                                           << "19200,e,7,2"
                                           << "";
    QTest::newRow("odd 1.5 stop") << "300,O,5,1.5"
                                  << "300,o,5,1.5"
                                  << "";
    QTest::newRow("mark") << "115200,M,8,1"
                          << "115200,m,8,1"
                          << "";
    QTest::newRow("space lower") << "1200,s,6,1"
                                 << "1200,s,6,1"
                                 << "";
    // Accepting 14400 shows that the speed is not held to a short list of the usual rates.
    QTest::newRow("non-standard speed") << "14400,N,8,1"
                                        << "14400,n,8,1"
                                        << "";
    QTest::newRow("data bits 4") << "9600,n,4,1"
                                 << ""
                                 << "data bits";
    QTest::newRow("data bits 9") << "9600,n,9,1"
                                 << ""
                                 << "data bits";
    QTest::newRow("parity x") << "9600,x,8,1"
                              << ""
                              << "parity";
    // Parity is a single letter; a word that begins with a valid letter is still refused.
    QTest::newRow("parity word") << "9600,Even,8,1"
                                 << ""
                                 << "parity";
    QTest::newRow("stop 3") << "9600,n,8,3"
                            << ""
                            << "stop bits";
    // Stop bits are matched as text, not as a number: "1" passes while the numerically equal "1.0"
    // does not.
    QTest::newRow("stop 1.0") << "9600,n,8,1.0"
                              << ""
                              << "stop bits";
    QTest::newRow("speed 0") << "0,n,8,1"
                             << ""
                             << "speed";
    QTest::newRow("speed negative") << "-9600,n,8,1"
                                    << ""
                                    << "speed";
    QTest::newRow("speed fraction") << "96.5,n,8,1"
                                    << ""
                                    << "speed";
    // The value does not fit a 32-bit int, so it has to fail as a bad speed and not wrap round to
    // some other rate.
    QTest::newRow("speed too big") << "99999999999,n,8,1"
                                   << ""
                                   << "speed";
    // Blanks are not trimmed. The second field is " n", so the parity is blamed although the
    // letter itself is valid.
    QTest::newRow("blank inside") << "9600, n,8,1"
                                  << ""
                                  << "parity";
    // With the wrong number of fields no single one can be blamed, so the message is expected to
    // contain "speed,parity" instead of one field's name.
    QTest::newRow("three fields") << "9600,n,8"
                                  << ""
                                  << "speed,parity";
    QTest::newRow("five fields") << "9600,n,8,1,1"
                                 << ""
                                 << "speed,parity";
    QTest::newRow("empty") << ""
                           << ""
                           << "speed,parity";
}

void TestSerialPort::settingsText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, field);
    Rig r;
    // Start from a valid setting that differs from the default 9600,n,8,1. After a rejection the
    // test can then tell "kept the old value" from "fell back to the default".
    r.port.setSettings(QStringLiteral("2400,e,7,2"));
    // errorOf hands back the message of the error raised inside the lambda, or an empty string
    // when there was none, so one call serves accepted and rejected rows.
    const QString error = errorOf([&] { r.port.setSettings(text); });
    if (expected.isEmpty()) {
        QVERIFY2(error.startsWith(QStringLiteral("Invalid Port Settings")), qPrintable(error));
        QVERIFY2(error.contains(field), qPrintable(error));
        QCOMPARE(r.port.settings(), QStringLiteral("2400,e,7,2"));
    } else {
        QCOMPARE(error, QString());
        QCOMPARE(r.port.settings(), expected);
        // What the port reports is accepted again unchanged.
        r.port.setSettings(r.port.settings());
        QCOMPARE(r.port.settings(), expected);
    }
}

void TestSerialPort::settingsAppliedWhileOpen()
{
    Rig r;
    r.open();
    // Each of the four fields differs from the default, so a field that was not passed on to the
    // open device would show up below.
    r.port.setSettings(QStringLiteral("19200,o,7,2"));
    QCOMPARE(r.dev->lastConfig().baudRate, 19200);
    QCOMPARE(r.dev->lastConfig().parity, QSerialPort::OddParity);
    QCOMPARE(r.dev->lastConfig().dataBits, QSerialPort::Data7);
    QCOMPARE(r.dev->lastConfig().stopBits, QSerialPort::TwoStop);

    // A refusal of the device is the caller's error, and nothing changes silently.
    r.dev->setApplyError(QStringLiteral("The port /dev/fake1 refused the speed 256000"));
    // The speed is well formed, so the refusal comes from the device and its text must reach the
    // caller unaltered. Property and device configuration then both stay at 19200, in step with
    // each other.
    QCOMPARE(errorOf([&] { r.port.setSettings(QStringLiteral("256000,n,8,1")); }),
             QStringLiteral("The port /dev/fake1 refused the speed 256000"));
    QCOMPARE(r.port.settings(), QStringLiteral("19200,o,7,2"));
    QCOMPARE(r.dev->lastConfig().baudRate, 19200);

    // The configuration reaches the device at the next opening.
    r.dev->setApplyError(QString());
    r.port.setPortOpen(false);
    // Set while closed, the text is only stored; the open that follows must hand it to the device.
    r.port.setSettings(QStringLiteral("4800,m,8,1"));
    r.open();
    QCOMPARE(r.dev->lastConfig().baudRate, 4800);
    QCOMPARE(r.dev->lastConfig().parity, QSerialPort::MarkParity);
}

void TestSerialPort::commPortRules()
{
    Rig r;
    // 0 and 17 lie just outside the accepted range, whose two ends, 1 and 16, are both used in
    // this test.
    for (int bad : {0, 17, -1})
        QCOMPARE(errorOf([&] { r.port.setCommPort(bad); }), QStringLiteral("Invalid Port Number"));
    QCOMPARE(r.port.commPort(), 1);
    r.port.setCommPort(16);
    QCOMPARE(r.port.deviceName(), QStringLiteral("/dev/fake16"));
    r.port.setCommPort(3);
    r.open();
    QCOMPARE(errorOf([&] { r.port.setCommPort(4); }), QStringLiteral("Operation valid only when the port is closed"));
    QCOMPARE(r.port.commPort(), 3);
    // Only port 3 was opened. Selecting 16 and asking for its device name must not open anything,
    // and neither may the refused change to 4.
    QCOMPARE(r.dev->openedNames(), QStringList{QStringLiteral("/dev/fake3")});
}

void TestSerialPort::openAndClose()
{
    Rig r;
    r.port.setCommPort(4);
    r.dev->setOpenError(QStringLiteral("No such file or directory"));
    // The message is put together from the resolved name and the device's own reason. A failed
    // opening must leave the port closed, so that the next attempt is not answered with "Port
    // already open".
    QCOMPARE(errorOf([&] { r.open(); }), QStringLiteral("Cannot open /dev/fake4: No such file or directory"));
    QVERIFY(!r.port.portOpen());

    // The resolver is asked at every opening, so a changed mapping is used at once.
    r.dev->setOpenError(QString());
    r.open();
    QVERIFY(r.port.portOpen());
    // The failed and the successful opening make at least two lookups of port 4. The check is a
    // lower bound, so further lookups elsewhere do no harm.
    QCOMPARE(r.resolved.count(4) >= 2, true);
    QCOMPARE(errorOf([&] { r.open(); }), QStringLiteral("Port already open"));
    QVERIFY(r.port.portOpen());
    r.port.setPortOpen(false);
    r.port.setPortOpen(false);   // closing a closed port does nothing
    QVERIFY(!r.port.portOpen());
}

void TestSerialPort::handshaking_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("flow");
    QTest::addColumn<bool>("both");
    QTest::newRow("none") << 0 << int(QSerialPort::NoFlowControl) << false;
    QTest::newRow("xon/xoff") << 1 << int(QSerialPort::SoftwareControl) << false;
    QTest::newRow("rts") << 2 << int(QSerialPort::HardwareControl) << false;
    // Code 3 asks for both kinds, but QSerialPort's flow control value names just one. Hardware
    // control goes in the flow field and the flag carries the Xon/Xoff half.
    QTest::newRow("xon/rts") << 3 << int(QSerialPort::HardwareControl) << true;
}

void TestSerialPort::handshaking()
{
    QFETCH(int, code);
    QFETCH(int, flow);
    QFETCH(bool, both);
    Rig r;
    // Opening with 3 makes rows 0 to 2 a real change on an open port. The flag for both kinds has
    // to be cleared again there, not merely left unset.
    r.port.setHandshaking(3);
    r.open();
    r.port.setHandshaking(code);
    QCOMPARE(r.port.handshaking(), code);
    QCOMPARE(int(r.dev->lastConfig().flow), flow);
    QCOMPARE(r.dev->lastConfig().xonXoffAndRts, both);
    for (int bad : {-1, 4})
        QVERIFY(errorOf([&] { r.port.setHandshaking(bad); }).startsWith("Invalid property value"));
    r.dev->setApplyError(QStringLiteral("refused"));
    // The modulo keeps the new code within 0 to 3, for example 3 becomes 0. The value therefore
    // passes the range check and the error can come only from the device.
    QCOMPARE(errorOf([&] { r.port.setHandshaking((code + 1) % 4); }), QStringLiteral("refused"));
    QCOMPARE(r.port.handshaking(), code);
}

void TestSerialPort::propertyRanges_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    // The three properties share the range 0 to 32767. The rows take both ends and the first value
    // beyond each.
    for (const char *m : {"InputLen", "RThreshold", "SThreshold"}) {
        QTest::addRow("%s 0", m) << m << 0 << true;
        QTest::addRow("%s 32767", m) << m << 32767 << true;
        QTest::addRow("%s -1", m) << m << -1 << false;
        QTest::addRow("%s 32768", m) << m << 32768 << false;
    }
}

void TestSerialPort::propertyRanges()
{
    QFETCH(QString, member);
    QFETCH(int, value);
    QFETCH(bool, accepted);
    Rig r;
    // The setter and getter are chosen by name once, so the checks below are the same for all
    // three properties.
    std::function<void(int)> set;
    std::function<int()> get;
    if (member == "InputLen") {
        set = [&](int v) { r.port.setInputLen(v); };
        get = [&] { return r.port.inputLen(); };
    } else if (member == "RThreshold") {
        set = [&](int v) { r.port.setRThreshold(v); };
        get = [&] { return r.port.rThreshold(); };
    } else {
        set = [&](int v) { r.port.setSThreshold(v); };
        get = [&] { return r.port.sThreshold(); };
    }
    set(5);
    const QString error = errorOf([&] { set(value); });
    if (accepted) {
        QCOMPARE(error, QString());
        QCOMPARE(get(), value);
    } else {
        // The message must name the property as well, since the same opening words are used for
        // other properties too.
        QVERIFY2(error.startsWith("Invalid property value") && error.contains(member), qPrintable(error));
        // 5 is not among the values in the table, so reading it back proves that the refused value
        // was not stored.
        QCOMPARE(get(), 5);
    }
}

void TestSerialPort::closedPortRefuses()
{
    Rig r;
    QCOMPARE(errorOf([&] { r.port.output("x"); }), kNotOpen);
    QCOMPARE(errorOf([&] { r.port.outBufferCount(); }), kNotOpen);
    QCOMPARE(errorOf([&] { r.port.cdHolding(); }), kNotOpen);
    QCOMPARE(errorOf([&] { r.port.ctsHolding(); }), kNotOpen);
    QCOMPARE(errorOf([&] { r.port.dsrHolding(); }), kNotOpen);
    // Unlike the calls above, reading a closed port is no error: it gives an empty array.
    QCOMPARE(r.port.input(), QByteArray());
    QCOMPARE(r.dev->written(), QByteArray());

    // ParityReplace: nothing or one character.
    r.port.setParityReplace(QString());
    QCOMPARE(r.port.parityReplace(), QString());
    r.port.setParityReplace(QStringLiteral("#"));
    QVERIFY(errorOf([&] { r.port.setParityReplace(QStringLiteral("ab")); }).startsWith("Invalid property value"));
    QCOMPARE(r.port.parityReplace(), QStringLiteral("#"));
}

void TestSerialPort::dtr()
{
    Rig r;
    // While closed, the wish is only remembered; the opening has to apply it to the line.
    r.port.setDtrEnable(false);
    r.open();
    QVERIFY(!r.dev->dtr());
    r.port.setDtrEnable(true);
    QVERIFY(r.dev->dtr());
    r.dev->setDtrError(QStringLiteral("DTR refused"));
    QCOMPARE(errorOf([&] { r.port.setDtrEnable(false); }), QStringLiteral("DTR refused"));
    // After a refusal the property keeps the last value the device accepted, here true, so it does
    // not report a state the line is not in.
    QVERIFY(r.port.dtrEnable());
    // A device that refuses DTR at opening is not left open.
    r.port.setPortOpen(false);
    // The refusal set above is still in force, so this opening gets as far as the DTR step and
    // fails there.
    QCOMPARE(errorOf([&] { r.open(); }), QStringLiteral("DTR refused"));
    QVERIFY(!r.port.portOpen());
}

void TestSerialPort::receiveIsQueuedNotRunInline()
{
    Rig r;
    r.open();
    QByteArray got;
    QObject::connect(&r.port, &SerialPort::onComm, &r.port, [&] { got += r.port.input(); });
    r.dev->receive("abc");
    QVERIFY(r.events.isEmpty());   // never inside the device's readyRead
    r.dev->receive("def");
    // Both chunks arrive before the event loop runs, so they share one queued notification. With
    // InputLen 0 a single input() call takes all six bytes, which is why one event code is enough.
    QTRY_COMPARE(got, QByteArray("abcdef"));
    QCOMPARE(r.events, QList<int>{SerialPort::EvReceive});
}

void TestSerialPort::noNotificationInsideAHandlerOrWhileHeld()
{
    // The handler of the first chunk runs events (as a message box does): the second chunk is
    // not announced inside it, only after it returned. While held, nothing is announced; the
    // release lets it come, in order.
    Rig r;
    r.open();
    QList<QByteArray> chunks;
    int depth = 0, maxDepth = 0;
    QObject::connect(&r.port, &SerialPort::onComm, &r.port, [&] {
        ++depth;
        maxDepth = qMax(maxDepth, depth);
        chunks << r.port.input();
        // True only in the first call: when the handler runs again the list already holds "first"
        // and "first done", so its own chunk is the third entry.
        if (chunks.size() == 1) {
            r.dev->receive("second");
            QElapsedTimer t;
            t.start();
            // Running events for 200 ms gives a wrongly nested notification ample time to show
            // itself, either as depth 2 or as "second" placed before "first done".
            while (t.elapsed() < 200)
                EventWait::waitForEvents(20);
            chunks << "first done";
        }
        --depth;
    });
    r.dev->receive("first");
    QTRY_COMPARE(chunks.size(), 3);
    QCOMPARE(chunks, (QList<QByteArray>{"first", "first done", "second"}));
    QCOMPARE(maxDepth, 1);

    r.port.holdNotifications();
    r.dev->receive("third");
    // Events do run during this wait, so an unchanged count means the notification was held back
    // and not merely late.
    QTest::qWait(100);
    QCOMPARE(chunks.size(), 3);
    r.port.releaseNotifications();
    QTRY_COMPARE(chunks.size(), 4);
    QCOMPARE(chunks.last(), QByteArray("third"));
}

void TestSerialPort::outputStalledText_data()
{
    // What the flow control in use shows: CTS is said only when the line is seen low; XOFF
    // cannot be seen (the driver takes it), so with Xon/Xoff it is named unless CTS is low.
    QTest::addColumn<int>("handshaking");
    QTest::addColumn<int>("cts");   // -1: the device has no modem lines
    QTest::addColumn<QString>("reason");
    const QString xoff = QStringLiteral(" (flow control XON/XOFF: XOFF received)");
    const QString ctsLow = QStringLiteral(" (RTS/CTS: CTS is low)");
    QTest::newRow("none") << 0 << 0 << QString();
    // -1 leaves the fake without modem lines, yet the XOFF reason is still given, because it does
    // not depend on reading CTS.
    QTest::newRow("Xon/Xoff") << 1 << -1 << xoff;
    QTest::newRow("RTS, CTS low") << 2 << 0 << ctsLow;
    QTest::newRow("RTS, CTS high") << 2 << 1 << QString();
    // Without a readable CTS line the port cannot claim that it is low, so the general text stands
    // alone.
    QTest::newRow("RTS, no modem lines") << 2 << -1 << QString();
    QTest::newRow("both, CTS low") << 3 << 0 << ctsLow;
    // With both kinds in use a high CTS rules out the hardware side, which leaves XOFF as the
    // reason.
    QTest::newRow("both, CTS high") << 3 << 1 << xoff;
}

void TestSerialPort::outputStalledText()
{
    QFETCH(int, handshaking);
    QFETCH(int, cts);
    QFETCH(QString, reason);
    Rig r;
    // Pins are set only when the row has them; otherwise the fake keeps reporting that it has
    // none.
    if (cts >= 0) {
        SerialDevice::Pins pins;
        pins.cts = cts == 1;
        r.dev->setPins(pins);
    }
    r.port.setHandshaking(handshaking);
    r.open();
    // Nothing is blocked or even written here: the text is built from the flow control and the
    // pins at the time of the call, not from a stall that was noticed earlier.
    QCOMPARE(r.port.outputStalledText(), QStringLiteral("output blocked: the far end is not reading") + reason);
}

void TestSerialPort::outputStalledAndResumed()
{
    Rig r;
    r.port.setHandshaking(1);
    r.open();
    QSignalSpy stalled(&r.port, &SerialPort::outputStalled);
    QSignalSpy resumed(&r.port, &SerialPort::outputResumed);
    QSignalSpy allSent(&r.port, &SerialPort::allSent);
    r.dev->setBlocked(true);
    r.port.output("$OK\r");
    // Something leaving in between starts the count afresh.
    QTest::qWait(SerialPort::StallNoticeMs / 2);
    r.port.output("$OK\r");
    r.dev->drain(2);
    QTest::qWait(SerialPort::StallNoticeMs * 3 / 4);
    QVERIFY(stalled.isEmpty());
    // About a quarter of the interval is left at this point, so a full interval as the limit
    // leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(stalled.size(), 1, SerialPort::StallNoticeMs);
    QCOMPARE(stalled.at(0).at(0).toString(),
             QStringLiteral("output blocked: the far end is not reading (flow control XON/XOFF: XOFF received)"));
    QVERIFY(r.port.outputStalledNow());
    QVERIFY(allSent.isEmpty());
    r.dev->setBlocked(false);   // everything leaves
    // No events are run between unblocking and these checks, so both signals must be given
    // directly while the bytes leave.
    QCOMPARE(resumed.size(), 1);
    QCOMPARE(allSent.size(), 1);
    QVERIFY(!r.port.outputStalledNow());

    // Closing the port ends a stall and the wait for the output.
    r.dev->setBlocked(true);
    r.port.output("$NOK\r");
    QTRY_COMPARE_WITH_TIMEOUT(stalled.size(), 2, SerialPort::StallNoticeMs * 2);
    r.port.setPortOpen(false);
    // Both signals are given on closing although the bytes were still blocked. Code waiting for
    // either one is thereby released, so allSent after a close does not prove delivery.
    QCOMPARE(resumed.size(), 2);
    QCOMPARE(allSent.size(), 2);
}

void TestSerialPort::inputLenLeavesDataAndRenotifies()
{
    Rig r;
    r.port.setInputLen(2);
    r.open();
    QList<QByteArray> chunks;
    QObject::connect(&r.port, &SerialPort::onComm, &r.port, [&] { chunks << r.port.input(); });
    r.dev->receive("abcde");
    QTRY_COMPARE(chunks.size(), 3);
    // Five bytes read two at a time take three calls: 2, 2 and 1. Each read that leaves data has
    // to bring another notification, as no new bytes arrive to cause one.
    QCOMPARE(chunks, (QList<QByteArray>{"ab", "cd", "e"}));
    // The buffer is now empty; this wait shows that no extra notification follows the last read.
    QTest::qWait(50);
    QCOMPARE(chunks.size(), 3);
}

void TestSerialPort::idleHandlerIsNotNotifiedForever()
{
    // A handler that does not read leaves the bytes; only new bytes announce them again.
    Rig r;
    r.open();
    r.dev->receive("x");
    QTRY_COMPARE(r.events.size(), 1);
    QTest::qWait(50);
    QCOMPARE(r.events.size(), 1);
    r.dev->receive("y");
    QTRY_COMPARE(r.events.size(), 2);
    QCOMPARE(r.port.input(), QByteArray("xy"));
}

void TestSerialPort::receiveThreshold()
{
    Rig r;
    r.port.setRThreshold(0);
    r.open();
    r.dev->receive("abc");
    QTest::qWait(30);
    QVERIFY(r.events.isEmpty());
    // This read also empties the buffer for the next part. Left there, the three bytes would
    // already meet the threshold of 3 when "ab" arrives.
    QCOMPARE(r.port.input(), QByteArray("abc"));   // the data is there for who reads it

    r.port.setRThreshold(3);
    // The threshold counts the bytes waiting, not the chunks: two are not enough, and the third
    // one triggers a single event.
    r.dev->receive("ab");
    QTest::qWait(30);
    QVERIFY(r.events.isEmpty());
    r.dev->receive("c");
    QTRY_COMPARE(r.events, QList<int>{SerialPort::EvReceive});
}

void TestSerialPort::sendThreshold()
{
    Rig r;
    r.open();
    // While blocked, the fake lets bytes go only through drain, so the test sets the exact number
    // left at each step.
    r.dev->setBlocked(true);
    r.port.output("0123456789");
    QCOMPARE(r.port.outBufferCount(), 10);
    r.dev->drain(10);
    QTest::qWait(30);
    QVERIFY(r.events.isEmpty());   // SThreshold 0: no send notifications

    r.port.setSThreshold(3);
    r.port.output("0123456789");
    r.dev->drain(5);   // 5 left, still above 3
    QTest::qWait(30);
    QVERIFY(r.events.isEmpty());
    r.dev->drain(3);   // 2 left
    // The count goes from 5 to 2 and so passes the threshold once. Draining the last two bytes
    // must not announce it again, since it was already below.
    QTRY_COMPARE(r.events, QList<int>{SerialPort::EvSend});
    r.dev->drain(2);
    QTest::qWait(30);
    QCOMPARE(r.events.size(), 1);
    QCOMPARE(r.port.outBufferCount(), 0);
    QCOMPARE(r.dev->written(), QByteArray("01234567890123456789"));
}

void TestSerialPort::lineStateEvents_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("cts") << "cts" << QList<int>{SerialPort::EvCTS};
    QTest::newRow("dsr") << "dsr" << QList<int>{SerialPort::EvDSR};
    QTest::newRow("cd") << "cd" << QList<int>{SerialPort::EvCD};
    // Only the rising edge of the ring line is an event; the next row expects silence when it
    // falls.
    QTest::newRow("ring rises") << "ring" << QList<int>{SerialPort::EvRing};
    QTest::newRow("ring falls") << "ring off" << QList<int>{};
    QTest::newRow("break") << "brk" << QList<int>{SerialPort::ErBreak};
    QTest::newRow("framing") << "frame" << QList<int>{SerialPort::ErFrame};
    QTest::newRow("overrun") << "overrun" << QList<int>{SerialPort::ErOverrun};
    QTest::newRow("buffer overflow") << "bufOverrun" << QList<int>{SerialPort::ErRxOver};
    QTest::newRow("parity") << "parity" << QList<int>{SerialPort::ErRxParity};
    // When a pin and an error counter change together both are reported, the pin event first.
    QTest::newRow("cts and framing") << "cts+frame" << QList<int>{SerialPort::EvCTS, SerialPort::ErFrame};
}

void TestSerialPort::lineStateEvents()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, expected);
    Rig r;
    SerialDevice::Pins pins;
    // The falling row must start with the line high. The toggle further down then takes it to low,
    // while in the plain "ring" row it goes from low to high.
    pins.ring = change == "ring off";
    SerialDevice::LineCounters counters;
    counters.frame = 7;   // counts from before the opening are no errors
    r.dev->setPins(pins);
    r.dev->setLineCounters(counters);
    r.open();
    // Several polls may pass here. The pins and counters found at opening must serve as the
    // starting point and raise nothing.
    QTest::qWait(150);
    QVERIFY(r.events.isEmpty());

    if (change.contains("cts"))
        pins.cts = true;
    if (change == "dsr")
        pins.dsr = true;
    if (change == "cd")
        pins.cd = true;
    if (change.startsWith("ring"))
        pins.ring = !pins.ring;
    if (change == "brk")
        counters.brk += 1;
    // The counter goes from 7 to 10, yet one ErFrame is expected: an increase counts as one change
    // whatever its size.
    if (change.contains("frame"))
        counters.frame += 3;
    if (change == "overrun")
        counters.overrun += 1;
    if (change == "bufOverrun")
        counters.bufOverrun += 1;
    if (change == "parity")
        counters.parity += 1;
    // Pins and counters are both set before events run again, so the combined row is seen as one
    // change of state.
    r.dev->setPins(pins);
    r.dev->setLineCounters(counters);
    QTest::qWait(300);
    QCOMPARE(r.events, expected);   // one event per change, however many polls followed
    if (change == "cts")
        QVERIFY(r.port.ctsHolding());
}

void TestSerialPort::noPinsNoEvents()
{
    Rig r;   // pins and counters are std::nullopt: a device without them
    r.open();
    QTest::qWait(150);
    QVERIFY(r.events.isEmpty());
    // On an open port without modem lines the readings are false and raise no error, unlike on a
    // closed port.
    QVERIFY(!r.port.cdHolding());
    QVERIFY(!r.port.ctsHolding());
    QVERIFY(!r.port.dsrHolding());
}

void TestSerialPort::lossClosesOnce()
{
    Rig r;
    r.open();
    QSignalSpy lost(&r.port, &SerialPort::portLost);
    r.dev->receive("pending");   // queued, not delivered yet
    r.dev->simulateLoss(QStringLiteral("gone"));
    r.dev->simulateLoss(QStringLiteral("gone again"));
    // The loss is reported directly, without the event loop, and only for the first call. By the
    // second the port is already closed, so the first reason is the one kept.
    QCOMPARE(lost.count(), 1);
    QCOMPARE(lost.at(0).at(0).toString(), QStringLiteral("gone"));
    QVERIFY(!r.port.portOpen());
    QTest::qWait(30);
    QVERIFY(r.events.isEmpty());   // a closed port announces nothing
    // After a loss, calls are refused with the same message as after an ordinary close, so callers
    // need no special case.
    QCOMPARE(errorOf([&] { r.port.output("x"); }), kNotOpen);
    // It can be opened again.
    r.open();
    QVERIFY(r.port.portOpen());
}

void TestSerialPort::trafficAndCounts()
{
    // Every chunk read and queued is reported as it passed, bytes unchanged; the counts start
    // afresh at each opening.
    Rig r;
    QList<QPair<int, QByteArray>> seen;
    QObject::connect(&r.port, &SerialPort::traffic, &r.port,
                     [&](SerialPort::Direction dir, qint64 time, const QByteArray &bytes) {
                         QVERIFY(time > 0);
                         seen.append({int(dir), bytes});
                     });
    QObject::connect(&r.port, &SerialPort::onComm, &r.port, [&] { r.port.input(); });
    r.open();
    const QByteArray odd("\x00$01\r\xff\x80", 6);
    r.dev->receive(odd);
    QTRY_COMPARE(seen.size(), 1);
    r.port.output("$Ward 7 \r");
    // Empty output is accepted but leaves no trace: no traffic report, no change in the count and
    // nothing written.
    r.port.output(QByteArray());
    QCOMPARE(seen, (QList<QPair<int, QByteArray>>{{SerialPort::Received, odd}, {SerialPort::Sent, "$Ward 7 \r"}}));
    QCOMPARE(r.port.receivedCount(), 6);
    // "$Ward 7 \r" is nine bytes, with both blanks and the carriage return counted.
    QCOMPARE(r.port.sentCount(), 9);
    QCOMPARE(r.dev->written(), QByteArray("$Ward 7 \r"));

    r.port.setPortOpen(false);
    r.open();
    QCOMPARE(r.port.receivedCount(), 0);
    QCOMPARE(r.port.sentCount(), 0);
}

void TestSerialPort::lineStateReadings()
{
    Rig r;
    QVERIFY(!r.port.lineState());   // closed
    SerialDevice::Pins pins;
    pins.dtr = true;
    r.dev->setPins(pins);
    // The spy is connected before opening, so the counts below would also include a signal given
    // by the opening itself.
    QSignalSpy changed(&r.port, &SerialPort::lineStateChanged);
    r.open();
    QVERIFY(r.port.modemLinesAvailable());
    QCOMPARE(r.port.lineState(), std::optional<SerialDevice::Pins>(pins));
    pins.rts = true;   // an output line alone raises no event but is shown
    r.dev->setPins(pins);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(r.port.lineState(), std::optional<SerialDevice::Pins>(pins));
    QVERIFY(r.events.isEmpty());

    // Losing the readings counts as a change in its own right. The last known pins must not
    // linger, so lineState becomes empty although the port is still open.
    r.dev->setPins(std::nullopt);   // the lines can no longer be read
    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(!r.port.lineState());
    QVERIFY(!r.port.modemLinesAvailable());
    r.port.setPortOpen(false);
    QVERIFY(!r.port.lineState());
}

// The guiless main creates a QCoreApplication, which supplies the event loop these tests wait on
// without needing a display. As the Q_OBJECT class is defined in a .cpp file, its moc output has
// to be included after it.
QTEST_GUILESS_MAIN(TestSerialPort)
#include "tst_serialport.moc"
