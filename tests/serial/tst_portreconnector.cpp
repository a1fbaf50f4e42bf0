// SPDX-License-Identifier: GPL-3.0-or-later
// Reconnecting after a loss: the wait for the device's name, the reopening with the same settings,
// and the ends of the wait. The device is the fake one; its "device" is a file in a temporary folder.
#include "serial/portreconnector.h"
#include "serial/serialport.h"
#include "support/fakeserialdevice.h"
#include "support/ptypair.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

bool touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

struct Rig
{
    explicit Rig(const QString &path) : device(path)
    {
        port.setSettings(QStringLiteral("19200,e,7,2"));
        port.setHandshaking(2);
    }
    QString device;
    bool enabled = true;
    FakeSerialDevice *dev = new FakeSerialDevice;
    SerialPort port{std::unique_ptr<SerialDevice>(dev), [this](int) { return device; }};
    PortReconnector reconnector{port, [this] { return enabled; }};
};

}   // namespace

class TestPortReconnector : public QObject
{
    Q_OBJECT
private slots:
    void reopensWhenTheNameReturns_data();
    void reopensWhenTheNameReturns();
    void keepsTryingWhileTheDeviceRefuses();
    void waitEnds_data();
    void waitEnds();
    void pseudoTerminalComesBackOnlyThroughANewLink();
};

void TestPortReconnector::reopensWhenTheNameReturns_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("device in a folder that stays") << "dev/ttyUSB0";
    // /dev/serial/by-id goes away with the last adapter and comes back with the next one.
    QTest::newRow("by-id name whose folders come and go") << "dev/serial/by-id/usb-Maker_A1B2-if00-port0";
}

void TestPortReconnector::reopensWhenTheNameReturns()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(touch(path));
    Rig r(path);
    r.port.setPortOpen(true);
    const SerialDevice::Config config = r.dev->lastConfig();
    QSignalSpy waiting(&r.reconnector, &PortReconnector::waitingStarted);
    QSignalSpy reconnected(&r.reconnector, &PortReconnector::reconnected);
    QSignalSpy openChanged(&r.port, &SerialPort::portOpenChanged);

    QVERIFY(QDir(dir.filePath("dev")).removeRecursively());   // unplugged: the name goes
    r.dev->simulateLoss();
    QCOMPARE(waiting.count(), 1);
    QCOMPARE(waiting.at(0).at(0).toString(), path);
    QTest::qWait(2 * PortReconnector::CheckIntervalMs);
    QVERIFY(!r.port.portOpen());
    QCOMPARE(r.dev->openedNames().size(), 1);   // nothing is tried while the name is away

    QVERIFY(touch(path));   // plugged in again
    QTRY_COMPARE(reconnected.count(), 1);
    QCOMPARE(reconnected.at(0).at(0).toString(), path);
    QVERIFY(r.port.portOpen());
    QCOMPARE(r.dev->openedNames(), QStringList({path, path}));
    QVERIFY(r.dev->lastConfig() == config);   // the same settings
    QCOMPARE(openChanged.count(), 2);         // closed by the loss, opened again
    QCOMPARE(openChanged.at(1).at(0).toBool(), true);
    QVERIFY(!r.reconnector.waiting());
}

void TestPortReconnector::keepsTryingWhileTheDeviceRefuses()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ttyACM0");
    QVERIFY(touch(path));
    Rig r(path);
    r.port.setPortOpen(true);
    QSignalSpy reconnected(&r.reconnector, &PortReconnector::reconnected);
    r.dev->setOpenError(QStringLiteral("Permission denied"));   // the node is back, not yet usable
    r.dev->simulateLoss();
    QTest::qWait(3 * PortReconnector::CheckIntervalMs);
    QVERIFY(r.reconnector.waiting());
    QVERIFY(reconnected.isEmpty());
    r.dev->setOpenError(QString());
    QTRY_COMPARE(reconnected.count(), 1);
    QVERIFY(r.port.portOpen());
}

void TestPortReconnector::waitEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("reconnecting is off at the loss") << "off at loss";
    QTest::newRow("reconnecting turned off while waiting") << "off while waiting";
    QTest::newRow("another device chosen") << "other device";
    QTest::newRow("opened by the port toggle") << "toggle";
}

void TestPortReconnector::waitEnds()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString path = dir.filePath("ttyUSB3");
    QVERIFY(touch(path));
    Rig r(path);
    r.port.setPortOpen(true);
    QSignalSpy reconnected(&r.reconnector, &PortReconnector::reconnected);
    QVERIFY(QFile::remove(path));
    r.enabled = how != "off at loss";
    r.dev->simulateLoss();
    QCOMPARE(r.reconnector.waiting(), how != "off at loss");

    if (how == "off while waiting")
        r.enabled = false;
    if (how == "other device")
        r.device = dir.filePath("ttyUSB4");
    if (how == "toggle") {
        r.port.setPortOpen(true);
        QVERIFY(!r.reconnector.waiting());
        r.port.setPortOpen(false);
    }
    QTest::qWait(2 * PortReconnector::CheckIntervalMs);
    QVERIFY(!r.reconnector.waiting());
    QVERIFY(touch(path));
    QTest::qWait(2 * PortReconnector::CheckIntervalMs);
    QVERIFY(!r.port.portOpen());
    QVERIFY(reconnected.isEmpty());
}

void TestPortReconnector::pseudoTerminalComesBackOnlyThroughANewLink()
{
    // A pseudo-terminal that went away never returns; its number may be given to another line,
    // which an old link then names. Only a link made anew says where the line is now.
    PtyPair pty, other;
    QVERIFY(pty.isValid() && other.isValid());
    QTemporaryDir dir;
    const QString link = dir.filePath("com1");
    QVERIFY(QFile::link(pty.slaveName(), link));
    Rig r(link);
    r.port.setPortOpen(true);
    QSignalSpy reconnected(&r.reconnector, &PortReconnector::reconnected);
    r.dev->simulateLoss();
    QVERIFY(r.reconnector.waiting());
    QTest::qWait(3 * PortReconnector::CheckIntervalMs);   // the name is there, but it is the old link
    QVERIFY(reconnected.isEmpty());
    QCOMPARE(r.dev->openedNames().size(), 1);

    QVERIFY(QFile::link(other.slaveName(), link + ".new"));
    QVERIFY(::rename(QFile::encodeName(link + ".new").constData(), QFile::encodeName(link).constData()) == 0);
    QTRY_COMPARE(reconnected.count(), 1);

    // A pseudo-terminal opened by its own name cannot come back at all: no wait.
    Rig bare(other.slaveName());
    bare.port.setPortOpen(true);
    bare.dev->simulateLoss();
    QVERIFY(!bare.reconnector.waiting());
}

QTEST_GUILESS_MAIN(TestPortReconnector)
#include "tst_portreconnector.moc"
