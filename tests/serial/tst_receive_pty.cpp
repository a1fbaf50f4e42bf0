// SPDX-License-Identifier: GPL-3.0-or-later
// End to end over a real virtual serial pair made by socat, with a second process writing to the
// far end: the chunks it sends arrive as lines, and the far end vanishing closes the port once
// without spinning the CPU.
#include "serial/commeventhandler.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/eventwait.h"
#include "support/fakewindowcontrols.h"
#include "support/malloccounter.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

class LineList : public LineReceiver
{
public:
    LineOutcome handleLine(const QString &line) override
    {
        lines << line;
        return LineOutcome::Normal;
    }
    QStringList lines;
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void runEventsFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        EventWait::waitForEvents(20);
}

}   // namespace

class TestReceivePty : public QObject
{
    Q_OBJECT
private slots:
    void chunksBecomeLinesAndLossClosesOnce();
    void lineArrivingWhileAnAnswerWaitsIsHandledAfter();
    void bytesArrivingSinglyAllocateNothing();
    void heldInputIsBoundedAndKeptInOrder();
};

namespace {

// A receiver that answers the line "A" in a later pass, 400 ms on (as the short yield does, only
// longer), and every other line at once.
class LaterReceiver : public LineReceiver
{
public:
    LineOutcome handleLine(const QString &line) override
    {
        lines << line;
        if (waiting)
            linesWhileWaiting << line;
        if (line != QLatin1String("A"))
            return LineOutcome::Normal;
        waiting = true;
        QTimer::singleShot(400, [this] {
            waiting = false;
            finishLine(LineOutcome::Normal);
        });
        return LineOutcome::Later;
    }
    QStringList lines, linesWhileWaiting;
    bool waiting = false;
};

}   // namespace

void TestReceivePty::lineArrivingWhileAnAnswerWaitsIsHandledAfter()
{
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    ExchangeMode mode = ExchangeMode::None;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    const QString slave = pty.slaveName();
    SerialPort port(std::make_unique<QSerialPortDevice>(), [&](int) { return slave; });
    CommEventHandler handler(port, mode, window, prompter);
    LaterReceiver receiver;
    handler.setReceivers(&receiver, &receiver, &receiver);
    connect(&port, &SerialPort::onComm, &handler, &CommEventHandler::OnComm);
    port.setPortOpen(true);

    QTimer::singleShot(0, [&] { pty.writeMaster("A\r"); });
    QTimer::singleShot(200, [&] { pty.writeMaster("B\r"); });
    QTRY_COMPARE(receiver.lines.size(), 2);
    QCOMPARE(receiver.lines, (QStringList{"A", "B"}));
    QCOMPARE(receiver.linesWhileWaiting, QStringList());   // "B" came after "A" was answered
}

void TestReceivePty::chunksBecomeLinesAndLossClosesOnce()
{
    if (QStandardPaths::findExecutable("socat").isEmpty())
        QSKIP("socat is not installed");
    QTemporaryDir dir;
    const QString host = dir.filePath("host"), unit = dir.filePath("unit");
    QProcess socat;
    socat.start("socat", {"pty,raw,echo=0,link=" + host, "pty,raw,echo=0,link=" + unit});
    QVERIFY(socat.waitForStarted());
    for (int i = 0; i < 100 && !(QFile::exists(host) && QFile::exists(unit)); ++i)
        QThread::msleep(20);
    QVERIFY(QFile::exists(host) && QFile::exists(unit));

    ExchangeMode mode = ExchangeMode::None;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    SerialPort port(std::make_unique<QSerialPortDevice>(), [&](int) { return host; });
    CommEventHandler handler(port, mode, window, prompter);
    LineList lines;
    handler.setReceivers(&lines, &lines, &lines);
    connect(&port, &SerialPort::onComm, &handler, &CommEventHandler::OnComm);
    QSignalSpy lost(&port, &SerialPort::portLost);
    port.setPortOpen(true);

    // The far end: a separate process writing chunks with pauses between them.
    QProcess unitSide;
    unitSide.start("sh",
                   {"-c",
                    "exec 3>\"$1\"; printf '$0' >&3; sleep 0.3; printf '1\\r' >&3; sleep 0.3; "
                    "printf '$03\\r\\n' >&3; sleep 0.3; printf 'ab\\bc\\r' >&3; sleep 0.3",
                    "sh", unit});
    QVERIFY(unitSide.waitForStarted());
    for (int i = 0; i < 300 && lines.lines.size() < 3; ++i)
        EventWait::waitForEvents(10);
    QCOMPARE(lines.lines, (QStringList{"$01", "$03", "ac"}));
    QVERIFY(unitSide.waitForFinished(5000));

    // The far end vanishes.
    socat.terminate();
    QVERIFY(socat.waitForFinished(5000));
    for (int i = 0; i < 200 && lost.isEmpty(); ++i)
        EventWait::waitForEvents(10);
    QCOMPARE(lost.size(), 1);
    QVERIFY(!port.portOpen());

    const double before = cpuSeconds();
    runEventsFor(1000);
    const double used = cpuSeconds() - before;
    QCOMPARE(lost.size(), 1);
    QVERIFY2(used < 0.3, qPrintable(QString("CPU %1 s in 1 s after the loss").arg(used)));
}

void TestReceivePty::bytesArrivingSinglyAllocateNothing()
{
    if (!MallocCounter::available())
        QSKIP("allocations are not counted under the address sanitizer");
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    ExchangeMode mode = ExchangeMode::Voters;
    FakeWindowControls window;
    ScriptedPrompter prompter;
    const QString slave = pty.slaveName();
    SerialPort port(std::make_unique<QSerialPortDevice>(), [&](int) { return slave; });
    CommEventHandler handler(port, mode, window, prompter);
    LineList lines;
    handler.setReceivers(&lines, &lines, &lines);
    connect(&port, &SerialPort::onComm, &handler, &CommEventHandler::OnComm);
    // The traffic hook is connected, as in the program (a slot that copies what it needs).
    qint64 seen = 0;
    connect(&port, &SerialPort::traffic, this,
            [&](SerialPort::Direction, qint64, const QByteArray &bytes) { seen += bytes.size(); });
    port.setPortOpen(true);

    // Each byte is written alone and handled before the next is written, as bytes arrive at
    // 115,200 baud; the event loop runs between them as it does in the program.
    const auto sendSingly = [&](const QByteArray &bytes) {
        for (const char c : bytes) {
            const qint64 target = port.receivedCount() + 1;
            if (::write(pty.masterFd(), &c, 1) != 1)
                return false;
            while (port.receivedCount() < target)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    };
    // A first line and a few bytes make the buffers the path keeps.
    QVERIFY(sendSingly(QByteArray("$05") + QByteArray(70, 'w') + "\r"));
    QVERIFY(sendSingly("xxxx"));
    constexpr int bytes = 400;
    long long allocations = 0;
    {
        MallocCounter counter;
        QVERIFY(sendSingly(QByteArray(bytes, 'y')));
        allocations = counter.count();
    }
    QVERIFY(sendSingly("\r"));
    QTRY_COMPARE(lines.lines.size(), 2);
    QCOMPARE(lines.lines.at(1), QString(QStringLiteral("xxxx") + QString(bytes, QLatin1Char('y'))));
    QCOMPARE(seen, qint64(3 + 70 + 1 + 4 + bytes + 1));
    // Not one per byte: whatever the event loop itself needs now and then stays far below that.
    QVERIFY2(allocations < bytes / 20,
             qPrintable(QStringLiteral("%1 allocations for %2 bytes arriving singly").arg(allocations).arg(bytes)));
}

void TestReceivePty::heldInputIsBoundedAndKeptInOrder()
{
    PtyPair pty;
    QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
    QSerialPortDevice device;
    QString error;
    QVERIFY2(device.open(pty.slaveName(), SerialDevice::Config(), &error), qPrintable(error));
    int announced = 0;
    connect(&device, &SerialDevice::readyRead, this, [&] { ++announced; });
    ::fcntl(pty.masterFd(), F_SETFL, ::fcntl(pty.masterFd(), F_GETFL) | O_NONBLOCK);

    // Far more than the bound is sent while nobody reads: the device holds the bound, the
    // driver the rest (the far end's writes stop).
    QByteArray sent(200 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < sent.size(); ++i)
        sent[i] = char(i % 251);
    qsizetype written = 0;
    const auto writeMore = [&] {
        const ssize_t n = ::write(pty.masterFd(), sent.constData() + written, size_t(sent.size() - written));
        if (n > 0)
            written += n;
        return n > 0;
    };
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 300 && written < sent.size()) {
        if (writeMore())
            quiet.restart();
        EventWait::waitForEvents(10);
    }
    QVERIFY(written < sent.size());
    QCOMPARE(device.bytesAvailable(), qint64(64 * 1024));
    QVERIFY(announced > 0);

    // Reading makes room: everything comes, in order, and the held part never passes the bound.
    QByteArray got;
    char buf[7000];
    QElapsedTimer limit;
    limit.start();
    while (got.size() < sent.size() && limit.elapsed() < 10000) {
        QVERIFY(device.bytesAvailable() <= 64 * 1024);
        const qint64 n = device.read(buf, sizeof buf);
        QVERIFY(n >= 0);
        got.append(buf, n);
        writeMore();
        EventWait::waitForEvents(1);
    }
    QCOMPARE(got.size(), sent.size());
    QVERIFY(got == sent);
}

QTEST_GUILESS_MAIN(TestReceivePty)
#include "tst_receive_pty.moc"
