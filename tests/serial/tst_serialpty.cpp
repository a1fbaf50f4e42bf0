// SPDX-License-Identifier: GPL-3.0-or-later
// SerialPort on QSerialPortDevice over a real pseudo-terminal: data both ways, the line settings
// the driver ends up with, and the far end vanishing.
#include "common/errors.h"
#include "serial/portlock.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/errorof.h"
#include "support/ptypair.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::unique_ptr<SerialPort> portOn(const QString &device)
{
    return std::make_unique<SerialPort>(std::make_unique<QSerialPortDevice>(), [device](int) { return device; });
}

double cpuSeconds()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}   // namespace

class TestSerialPty : public QObject
{
    Q_OBJECT

private slots:
    void dataBothWays();
    void echoFromSecondProcess();
    void lineSettings_data();
    void lineSettings();
    void refusedStopBits();
    void openFailureNamesDevice();
    void ptyHasNoModemLines();
    void lostDevice();
    void inputBeforeOpenIsDiscarded();
    void linkOpensItsDevice();
    void absentDeviceNamesBothNames();
    void liveLockFileIsRespected();
    void flockOfAnotherProgramIsRespected();
};

void TestSerialPty::dataBothWays()
{
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    auto port = portOn(pty.slaveName());
    port->setPortOpen(true);

    QByteArray got;
    QList<int> codes;
    connect(port.get(), &SerialPort::onComm, this, [&](int event) {
        codes << event;
        got += port->input();
    });
    QVERIFY(pty.writeMaster("$05\r"));
    QTRY_COMPARE(got, QByteArray("$05\r"));
    QVERIFY(!codes.isEmpty());
    QVERIFY(std::all_of(codes.begin(), codes.end(), [](int c) { return c == SerialPort::EvReceive; }));

    const QByteArray reply = QByteArray("$") + QByteArray(300, 'x') + "\r";
    port->output(reply);
    QCOMPARE(pty.readMaster(3000, reply.size()), reply);
    QTRY_COMPARE(port->outBufferCount(), 0);
}

void TestSerialPty::echoFromSecondProcess()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto port = portOn(pty.slaveName());
    port->setPortOpen(true);
    QProcess cat;
    pty.startOnMaster(cat, QStringLiteral("cat"));
    QVERIFY(cat.waitForStarted());

    QByteArray got;
    connect(port.get(), &SerialPort::onComm, this, [&] { got += port->input(); });
    port->output("ATDT5551234\r\n");
    QTRY_COMPARE(got, QByteArray("ATDT5551234\r\n"));
    cat.kill();
    cat.waitForFinished();
}

void TestSerialPty::lineSettings_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("handshaking");
    QTest::addColumn<bool>("whileOpen");
    QTest::addColumn<qint64>("speed");
    QTest::addColumn<uint>("set");     // c_cflag bits that must be set
    QTest::addColumn<uint>("clear");   // c_cflag bits that must be clear
    QTest::addColumn<uint>("size");

    const uint none = 0;
    QTest::newRow("19200,e,7,2") << "19200,e,7,2" << 0 << false << qint64(19200) << uint(PARENB | CSTOPB)
                                 << uint(PARODD | CMSPAR | CRTSCTS) << uint(CS7);
    QTest::newRow("9600,o,8,1 open") << "9600,o,8,1" << 0 << true << qint64(9600) << uint(PARENB | PARODD)
                                     << uint(CSTOPB | CMSPAR) << uint(CS8);
    QTest::newRow("mark") << "2400,m,8,1" << 0 << false << qint64(2400) << uint(PARENB | CMSPAR | PARODD) << none
                          << uint(CS8);
    QTest::newRow("space open") << "4800,s,6,1" << 0 << true << qint64(4800) << uint(PARENB | CMSPAR) << uint(PARODD)
                                << uint(CS6);
    QTest::newRow("5 data bits, 1.5 stop")
        << "1200,n,5,1.5" << 0 << false << qint64(1200) << uint(CSTOPB) << uint(PARENB) << uint(CS5);
    QTest::newRow("2 stop bits open") << "19200,n,8,2" << 0 << true << qint64(19200) << uint(CSTOPB)
                                      << uint(PARENB | CRTSCTS) << uint(CS8);
    QTest::newRow("custom speed open") << "14400,n,8,1" << 0 << true << qint64(14400) << none << uint(PARENB | CSTOPB)
                                       << uint(CS8);
    QTest::newRow("odd custom speed") << "123457,n,8,1" << 0 << false << qint64(123457) << none << none << uint(CS8);
    QTest::newRow("xon/xoff") << "9600,n,8,1" << 1 << false << qint64(9600) << none << uint(CRTSCTS) << uint(CS8);
    QTest::newRow("rts") << "9600,n,8,1" << 2 << false << qint64(9600) << uint(CRTSCTS) << none << uint(CS8);
    QTest::newRow("xon/rts open") << "9600,n,8,1" << 3 << true << qint64(9600) << uint(CRTSCTS) << none << uint(CS8);
}

void TestSerialPty::lineSettings()
{
    QFETCH(QString, settings);
    QFETCH(int, handshaking);
    QFETCH(bool, whileOpen);
    QFETCH(qint64, speed);
    QFETCH(uint, set);
    QFETCH(uint, clear);
    QFETCH(uint, size);

    PtyPair pty;
    QVERIFY(pty.isValid());
    auto port = portOn(pty.slaveName());
    QString error;
    if (whileOpen) {
        port->setPortOpen(true);
        error = errorOf([&] { port->setSettings(settings); });
        port->setHandshaking(handshaking);
    } else {
        port->setSettings(settings);
        port->setHandshaking(handshaking);
        error = errorOf([&] { port->setPortOpen(true); });
    }

    const bool framing = size != uint(CS8) || (set & PARENB);
    if (framing && !PtyPair::carriesFraming()) {
        // This kernel forces 8 data bits without parity on a pty: the port says so instead
        // of running with other framing than asked.
        QVERIFY2(error.contains("pseudo-terminal carries 8 data bits"), qPrintable(error));
        if (whileOpen)
            QCOMPARE(port->settings(), QStringLiteral("9600,n,8,1"));
        else
            QVERIFY(!port->portOpen());
        return;
    }
    QCOMPARE(error, QString());
    const auto t = pty.slaveTermios();
    QVERIFY(t);
    QCOMPARE(pty.slaveSpeed(), speed);
    QCOMPARE(uint(t->c_cflag & CSIZE), size);
    QCOMPARE(uint(t->c_cflag & set), set);
    QCOMPARE(uint(t->c_cflag & clear), 0u);
    const bool software = handshaking == 1 || handshaking == 3;
    QCOMPARE(bool(t->c_iflag & IXON), software);
    QCOMPARE(bool(t->c_iflag & IXOFF), software);
    if (software) {
        // The pair is made with every control character cleared: the driver acts on XON and
        // XOFF only because the port set them.
        QCOMPARE(int(t->c_cc[VSTART]), 0x11);
        QCOMPARE(int(t->c_cc[VSTOP]), 0x13);
    }
    QCOMPARE(port->settings(), settings);
}

void TestSerialPty::refusedStopBits()
{
    // Linux has no 1.5 stop bits with 6 to 8 data bits; the port refuses rather than silently
    // sending one stop bit.
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto port = portOn(pty.slaveName());
    port->setPortOpen(true);
    const QString error = errorOf([&] { port->setSettings(QStringLiteral("9600,n,8,1.5")); });
    QVERIFY2(error.contains("1.5 stop bits"), qPrintable(error));
    QCOMPARE(port->settings(), QStringLiteral("9600,n,8,1"));
    QVERIFY(!(pty.slaveTermios()->c_cflag & CSTOPB));
    QVERIFY(port->portOpen());

    port->setPortOpen(false);
    port->setSettings(QStringLiteral("9600,n,8,1.5"));   // a closed port only stores it
    QVERIFY(errorOf([&] { port->setPortOpen(true); }).contains("1.5 stop bits"));
    QVERIFY(!port->portOpen());
}

void TestSerialPty::openFailureNamesDevice()
{
    auto port = portOn(QStringLiteral("/dev/kestrun-no-such-tty"));
    QCOMPARE(errorOf([&] { port->setPortOpen(true); }),
             QStringLiteral("Cannot open /dev/kestrun-no-such-tty: No such file or directory"));
    QVERIFY(!port->portOpen());
}

void TestSerialPty::ptyHasNoModemLines()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto port = portOn(pty.slaveName());
    port->setDtrEnable(true);
    port->setPortOpen(true);   // DTR on a pty is not supported: not a failure
    QList<int> codes;
    connect(port.get(), &SerialPort::onComm, this, [&](int event) { codes << event; });
    port->setDtrEnable(false);
    QVERIFY(!port->ctsHolding());
    QVERIFY(!port->dsrHolding());
    QVERIFY(!port->cdHolding());
    QTest::qWait(250);
    QVERIFY(codes.isEmpty());
}

void TestSerialPty::lostDevice()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    auto port = portOn(pty.slaveName());
    port->setPortOpen(true);
    QByteArray got;
    connect(port.get(), &SerialPort::onComm, this, [&] { got += port->input(); });
    QVERIFY(pty.writeMaster("last words"));
    QTRY_COMPARE(got, QByteArray("last words"));

    QSignalSpy lost(port.get(), &SerialPort::portLost);
    pty.closeMaster();
    QTRY_COMPARE(lost.count(), 1);
    QVERIFY(!port->portOpen());
    QVERIFY2(lost.at(0).at(0).toString().contains(pty.slaveName()), qPrintable(lost.at(0).at(0).toString()));

    // Nothing keeps running after the loss (the Qt 6.4 error loop would use a whole core).
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(1000);
    const double share = (cpuSeconds() - cpuBefore) / (wall.elapsed() / 1000.0);
    qInfo("CPU share after the loss: %.1f %%", share * 100);
    QVERIFY2(share < 0.2, qPrintable(QString::number(share)));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(errorOf([&] { port->output("x"); }), QStringLiteral("Operation valid only when the port is open"));
}

void TestSerialPty::inputBeforeOpenIsDiscarded()
{
    // A request the unit sent while the host had no port open must not start an exchange.
    PtyPair pty;
    QVERIFY(pty.isValid());
    QVERIFY(pty.writeMaster("$R\r"));
    QTest::qWait(50);   // let the kernel move the bytes to the slave's input
    auto port = portOn(pty.slaveName());
    QByteArray got;
    connect(port.get(), &SerialPort::onComm, this, [&] { got += port->input(); });
    port->setPortOpen(true);
    QVERIFY(pty.writeMaster("$01\r"));
    QTRY_COMPARE(got, QByteArray("$01\r"));
}

void TestSerialPty::linkOpensItsDevice()
{
    // A by-id style link is opened as its device: the lock file carries the device's own name.
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    const QString link = dir.filePath("usb-Maker_Adapter_A1B2-if00-port0");
    QVERIFY(QFile::link(pty.slaveName(), link));
    auto port = portOn(link);
    port->setPortOpen(true);
    const QString lockFile = PortLock::lockFilePath(pty.slaveName());
    QVERIFY2(QFileInfo::exists(lockFile), qPrintable(lockFile));
    QFile f(lockFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readLine().trimmed().toLongLong(), qint64(QCoreApplication::applicationPid()));
    f.close();
    QVERIFY(pty.writeMaster("ok"));
    QByteArray got;
    connect(port.get(), &SerialPort::onComm, this, [&] { got += port->input(); });
    QTRY_COMPARE(got, QByteArray("ok"));
    port->setPortOpen(false);
    QVERIFY(!QFileInfo::exists(lockFile));
}

void TestSerialPty::absentDeviceNamesBothNames()
{
    QTemporaryDir dir;
    const QString dangling = dir.filePath("usb-absent");
    QVERIFY(QFile::link(QStringLiteral("/dev/kestrun-no-such-tty"), dangling));
    auto port = portOn(dangling);
    QCOMPARE(
        errorOf([&] { port->setPortOpen(true); }),
        QStringLiteral("Cannot open %1: the device it names, /dev/kestrun-no-such-tty, is not present").arg(dangling));

    // A link that went away with its adapter: the device it stood for last time is named.
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString link = dir.filePath("usb-unplugged");
    QVERIFY(QFile::link(pty.slaveName(), link));
    auto port2 = portOn(link);
    port2->setPortOpen(true);
    port2->setPortOpen(false);
    QVERIFY(QFile::remove(link));
    QCOMPARE(errorOf([&] { port2->setPortOpen(true); }),
             QStringLiteral("Cannot open %1: the device is not connected (it was %2)").arg(link, pty.slaveName()));
}

void TestSerialPty::liveLockFileIsRespected()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString lockFile = PortLock::lockFilePath(pty.slaveName());
    QVERIFY(!lockFile.isEmpty());
    QProcess holder;
    holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(holder.waitForStarted());
    // A lock in the UUCP form, older than QLockFile's stale time, of a program that still runs.
    {
        QFile f(lockFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(holder.processId()).rightJustified(10, ' ') + "\n");
        f.setFileTime(QDateTime::currentDateTime().addSecs(-600), QFileDevice::FileModificationTime);
    }
    auto port = portOn(pty.slaveName());
    const QString error = errorOf([&] { port->setPortOpen(true); });
    QVERIFY2(error.contains(QStringLiteral("in use by another program (process %1, lock file %2)")
                                .arg(holder.processId())
                                .arg(lockFile)),
             qPrintable(error));
    QVERIFY(!port->portOpen());
    QVERIFY(QFileInfo::exists(lockFile));

    // A lock file in QLockFile's form that nobody locks any more was left by a program that ended;
    // the number in it may belong to another process by now.
    {
        QFile f(lockFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(holder.processId()) + "\nsome-terminal\n" + QSysInfo::machineHostName().toUtf8()
                + "\n");
    }
    port->setPortOpen(true);
    QVERIFY(port->portOpen());
    port->setPortOpen(false);

    // Once the holder has gone a lock is stale and the port opens.
    {
        QFile f(lockFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray::number(holder.processId()).rightJustified(10, ' ') + "\n");
    }
    holder.kill();
    holder.waitForFinished();
    port->setPortOpen(true);
    QVERIFY(port->portOpen());
    port->setPortOpen(false);
    QFile::remove(lockFile);
}

void TestSerialPty::flockOfAnotherProgramIsRespected()
{
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Another process opens the device, locks it the way other terminals do, and waits.
    const QByteArray device = QFile::encodeName(pty.slaveName());
    const pid_t holder = ::fork();
    QVERIFY(holder >= 0);
    if (holder == 0) {
        const int fd = ::open(device.constData(), O_RDWR | O_NOCTTY);
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
            ::pause();
        ::_exit(1);
    }
    QTRY_COMPARE(PortLock::flockHolder(pty.slaveName()), qint64(holder));
    auto port = portOn(pty.slaveName());
    const QString error = errorOf([&] { port->setPortOpen(true); });
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    QCOMPARE(error,
             QStringLiteral("Cannot open %1: the port is in use by another program (process %2 holds a lock on %1)")
                 .arg(pty.slaveName())
                 .arg(holder));
    QVERIFY(!port->portOpen());
    QVERIFY(!QFileInfo::exists(PortLock::lockFilePath(pty.slaveName())));   // no lock file left behind
    port->setPortOpen(true);
    QVERIFY(port->portOpen());
}

QTEST_GUILESS_MAIN(TestSerialPty)
#include "tst_serialpty.moc"
