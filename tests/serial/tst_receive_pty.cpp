// SPDX-License-Identifier: GPL-3.0-or-later
// End to end over a real virtual serial pair made by socat, with a second process writing to the
// far end: the chunks it sends arrive as lines, and the far end vanishing closes the port once
// without spinning the CPU.
#include "serial/commeventhandler.h"
#include "serial/qserialportdevice.h"
#include "serial/serialport.h"
#include "support/eventwait.h"
#include "support/fakewindowcontrols.h"
#include "support/ptypair.h"
#include "support/scriptedprompter.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>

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

QTEST_GUILESS_MAIN(TestReceivePty)
#include "tst_receive_pty.moc"
